#include "indexload.h"

#include "platform/ansitext.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "text/numbertext.h"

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

LoadResult loadIndex(const QString &sArcPath, EntryTable &sTable)
{
    LoadResult result;
    result.countText = u"0"_s;
    if (sArcPath.isEmpty())
        return result;

    InputFile file;
    if (const std::error_code error = file.open(fileSystemPath(sArcPath))) {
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

    const ArcIndex::Header header = ArcIndex::readHeader(headerBytes);
    result.countText = decimalText(header.count);

    const qint64 promised = qMax<qint64>(header.count, 0);
    std::int64_t fileSize = 0;
    if (const std::error_code error = file.size(fileSize)) {
        result.failure = systemFailure(error);
        return result;
    }
    // No more than the file holds: a count that promises more must not cost memory.
    const qint64 present = qMax<qint64>(fileSize - ArcIndex::HeaderSize, 0);
    QByteArray records(qMin(promised * ArcIndex::RecordSize, present), Qt::Uninitialized);
    if (const std::error_code error = file.readAt(ArcIndex::HeaderSize,
                                                  {records.data(), std::size_t(records.size())},
                                                  got)) {
        result.failure = systemFailure(error);
        return result;
    }
    const qint64 complete = qint64(got) / ArcIndex::RecordSize;

    result.rows.reserve(std::size_t(complete));
    AnsiText ansi;
    for (qint64 k = 0; k < complete; ++k) {
        const ArcIndex::Record record =
                ArcIndex::readRecord(records.constData() + k * ArcIndex::RecordSize);
        const int column = sTable.appendColumn();
        sTable.captureFields(column, recordTexts(record, ansi));
        result.rows.push_back({sTable.column(column)[FileNameField], column});
    }

    if (complete < promised)
        result.failure = truncated(qint64(ArcIndex::HeaderSize + got), promised, complete);
    return result;
}
