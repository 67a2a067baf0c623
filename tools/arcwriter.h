#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Builds ARC archives for tests. The tool itself never writes archives.
class ArcWriter
{
public:
    struct Record
    {
        QByteArray name;  // up to 64 bytes; the rest is filled with NUL bytes
        quint32 unk1 = 0;
        qint32 size = 0;
        quint16 unk2 = 0;
        quint16 unk3 = 0;
        qint32 offset = 0;
    };

    ArcWriter &signature(const QByteArray &fourBytes);
    ArcWriter &headerField(quint16 value);
    // The count stored in the header; by default the number of records added.
    ArcWriter &count(qint16 value);

    // A record with its fields as given.
    ArcWriter &record(const Record &record);
    // A record whose data, placed after the index, it points at.
    ArcWriter &entry(const QByteArray &name, const QByteArray &data, quint32 unk1 = 0,
                     quint16 unk2 = 0, quint16 unk3 = 0);

    QByteArray bytes() const;
    // Writes bytes() to path; false when it cannot.
    bool writeTo(const QString &path) const;

private:
    QByteArray m_signature = QByteArrayLiteral("VARC");
    quint16 m_headerField = 0;
    std::optional<qint16> m_count;
    std::vector<Record> m_records;
    std::vector<std::optional<QByteArray>> m_data;  // per record, when entry() placed its data
};

// Writes to path an archive of one entry, name, of size bytes right behind its index (at offset
// 88), all zero but for marks (an offset in the entry and the bytes there). The zeros are not
// written: where the file system allows, the file is sparse and takes no room for them. False
// when it cannot be written.
bool writeSparseArchive(const QString &path, const QByteArray &name, qint32 size,
                        const std::vector<std::pair<qint64, QByteArray>> &marks = {});
