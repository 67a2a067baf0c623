/*
 * Decodes the header and the records field by field at fixed offsets, so neither the alignment of
 * data nor the machine's byte order matters.
 */
#include "core/archive/arcindex.h"

#include <QtEndian>

namespace ArcIndex {

Header readHeader(const char *data)
{
    return {
        QByteArrayView(data, 4),
        qFromLittleEndian<quint16>(data + 4),
        qFromLittleEndian<qint16>(data + 6),
    };
}

// The last field takes bytes 76 to 79, which fills RecordSize exactly.
Record readRecord(const char *data)
{
    return {
        QByteArrayView(data, NameSize),
        qFromLittleEndian<quint32>(data + 64),
        qFromLittleEndian<qint32>(data + 68),
        qFromLittleEndian<quint16>(data + 72),
        qFromLittleEndian<quint16>(data + 74),
        qFromLittleEndian<qint32>(data + 76),
    };
}

} // namespace ArcIndex
