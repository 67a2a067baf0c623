/*
 * An archive is collected record by record through chained calls and turned into bytes only on
 * request: an 8-byte header, an index of 80-byte records, then the data. Records and their
 * optional data sit in two vectors that must grow together, since bytes() pairs them by position.
 * The sparse variant reuses the same writer for the header and index, then extends the file
 * itself.
 */
#include "arcwriter.h"

#include <QFile>
#include <QtEndian>

namespace {

template<typename T>
void append(QByteArray &bytes, T value)
{
    char little[sizeof(T)];
    qToLittleEndian(value, little);
    bytes.append(little, sizeof(T));
}

} // namespace

ArcWriter &ArcWriter::signature(const QByteArray &fourBytes)
{
    m_signature = fourBytes;
    return *this;
}

ArcWriter &ArcWriter::headerField(quint16 value)
{
    m_headerField = value;
    return *this;
}

ArcWriter &ArcWriter::count(qint16 value)
{
    m_count = value;
    return *this;
}

ArcWriter &ArcWriter::record(const Record &record)
{
    m_records.push_back(record);
    // An empty optional keeps the vectors in step and tells bytes() to leave this record's offset
    // as given.
    m_data.emplace_back();
    return *this;
}

ArcWriter &ArcWriter::entry(const QByteArray &name, const QByteArray &data, quint32 unk1,
                            quint16 unk2, quint16 unk3)
{
    // The offset of 0 is a placeholder that bytes() replaces, because the data's position depends
    // on how many records the index ends up with.
    m_records.push_back({name, unk1, qint32(data.size()), unk2, unk3, 0});
    m_data.emplace_back(data);
    return *this;
}

QByteArray ArcWriter::bytes() const
{
    QByteArray out = m_signature.leftJustified(4, '\0', true);
    append<quint16>(out, m_headerField);
    append<qint16>(out, m_count.value_or(qint16(m_records.size())));

    // With two entries of 1 and 2 bytes, the index ends at 8 + 160 = 168, so their offsets become
    // 168 and 169. An entry without data still gets an offset, the same one as the next entry.
    qint64 dataOffset = 8 + 80 * qint64(m_records.size());
    QByteArray data;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        Record record = m_records[i];
        if (m_data[i]) {
            record.offset = qint32(dataOffset + data.size());
            data += *m_data[i];
        }
        out += record.name.leftJustified(64, '\0', true);
        append<quint32>(out, record.unk1);
        append<qint32>(out, record.size);
        append<quint16>(out, record.unk2);
        append<quint16>(out, record.unk3);
        append<qint32>(out, record.offset);
    }
    return out + data;
}

bool ArcWriter::writeTo(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes()) >= 0
            && file.flush();
}

bool writeSparseArchive(const QString &path, const QByteArray &name, qint32 size,
                        const std::vector<std::pair<qint64, QByteArray>> &marks)
{
    // This has to match the header and single record that bytes() produces. Being 64 bits wide, it
    // also keeps the sum with a size near the qint32 maximum from overflowing.
    constexpr qint64 DataOffset = 8 + 80;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(ArcWriter().record({name, 0, size, 0, 0, qint32(DataOffset)}).bytes()) < 0
        || !file.resize(DataOffset + size))
        return false;
    for (const auto &[offset, bytes] : marks) {
        if (!file.seek(DataOffset + offset) || file.write(bytes) != bytes.size())
            return false;
    }
    return file.flush();
}
