#include "indexload.h"

#include "platform/ansitext.h"
#include "platform/file.h"
#include "text/numbertext.h"
#include "platform/paths.h"

#include <QByteArray>

using namespace Qt::StringLiterals;

namespace {

Failure truncated(qint64 fileSize, qint64 promised, qint64 complete)
{
    if (fileSize < ArcIndex::HeaderSize) {
        return {ArchiveTruncated,
                u"The archive is %1 bytes long and ends inside its %2-byte header: it lists no "
                u"entries."_s.arg(fileSize).arg(ArcIndex::HeaderSize)};
    }
    return {ArchiveTruncated,
            u"The archive promises %1 entries but ends after %2 complete entry records "
            u"(%3 bytes): only those are listed."_s.arg(promised).arg(complete).arg(fileSize)};
}

} // namespace

LoadResult loadIndex(WindowValues &values, EntryTable &sTable)
{
    LoadResult result;
    result.countText = u"0"_s;
    if (values.sArcPath.isEmpty())
        return result;

    InputFile file;
    if (const std::error_code error = file.open(fileSystemPath(values.sArcPath))) {
        result.failure = systemFailure(error);
        return result;
    }

    char headerBytes[ArcIndex::HeaderSize];
    std::size_t got = 0;
    if (const std::error_code error = file.readAt(0, headerBytes, got)) {
        result.failure = systemFailure(error);
        return result;
    }
    if (got < sizeof headerBytes) {
        result.failure = truncated(qint64(got), 0, 0);
        return result;
    }

    AnsiText ansi;
    const ArcIndex::Header header = ArcIndex::readHeader(headerBytes);
    values.sSignature = ansi.decode(header.signature);
    values.iEntryCount = header.count;
    result.countText = decimalText(header.count);

    const qint64 promised = qMax<qint64>(header.count, 0);
    QByteArray records(promised * ArcIndex::RecordSize, Qt::Uninitialized);
    if (const std::error_code error = file.readAt(ArcIndex::HeaderSize,
                                                  {records.data(), std::size_t(records.size())},
                                                  got)) {
        result.failure = systemFailure(error);
        return result;
    }
    const qint64 complete = qint64(got) / ArcIndex::RecordSize;

    result.rows.reserve(std::size_t(complete));
    DetailTexts fields;
    for (qint64 k = 0; k < complete; ++k) {
        const ArcIndex::Record record =
                ArcIndex::readRecord(records.constData() + k * ArcIndex::RecordSize);
        fields = recordTexts(record, ansi);
        const int column = sTable.appendColumn();
        sTable.captureFields(column, fields);
        result.rows.push_back({sTable.column(column)[FileNameField], column});

        if (k == complete - 1) {
            values.sEntryName = ansi.decode(record.name);
            values.lEntrySize = record.size;
            values.lEntryOffset = record.offset;
        }
    }

    if (complete < promised)
        result.failure = truncated(qint64(ArcIndex::HeaderSize + got), promised, complete);
    return result;
}
