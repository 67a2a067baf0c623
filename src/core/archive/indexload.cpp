/*
 * Reads the index of an archive into a LoadResult. loadIndex opens the file and takes its stamp,
 * reads the header, then reads the records as one block, cuts it to whole records and hands it to
 * the table. Each return gives back the same result, filled as far as the load came, so a failure
 * can stand beside entries that were read.
 */
#include "core/archive/indexload.h"

#include "core/platform/inputfile.h"
#include "core/platform/paths.h"
#include "core/text/numbertext.h"

#include <QByteArray>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

Failure truncated(const QString &shown, qint64 fileSize, qint64 promised, qint64 complete)
{
    if (fileSize < ArcIndex::HeaderSize) {
        return {ArchiveTruncated,
                u"The archive \"%1\" is %2 bytes long and ends inside its %3-byte header: it "
                u"lists no entries."_s.arg(shown).arg(fileSize).arg(ArcIndex::HeaderSize)};
    }
    return {ArchiveTruncated,
            u"The archive \"%1\" promises %2 entries but ends after %3 complete entry records "
            u"(%4 bytes): only those are listed."_s.arg(shown).arg(promised).arg(complete).arg(fileSize)};
}

} // namespace

LoadResult loadIndex(const QString &archivePath, EntryTable &table, unsigned namesCodePage)
{
    LoadResult result;
    result.countText = u"0"_s;
    if (archivePath.isEmpty())
        return result;

    const QString shown = QDir::toNativeSeparators(archivePath);
    InputFile file;
    FileStamp stamp;
    std::error_code error = file.open(fileSystemPath(archivePath));
    if (!error)
        error = file.stamp(stamp);
    // The stamp is kept only when both opening and stamping succeed; a read that fails later
    // leaves it in the result.
    if (error) {
        result.failure = systemFailure(error, FailedOn::Archive, shown);
        return result;
    }
    result.archive = stamp;

    char headerBytes[ArcIndex::HeaderSize];
    std::size_t got = 0;
    if ((error = file.readAt(0, headerBytes, got))) {
        result.failure = systemFailure(error, FailedOn::Archive, shown);
        return result;
    }
    // A file that ends early shows in got, not in error.
    if (got < sizeof headerBytes) {
        result.failure = truncated(shown, qint64(got), 0, 0);
        return result;
    }

    const ArcIndex::Header header = ArcIndex::readHeader(headerBytes);
    result.countText = decimalText(header.count);

    // A negative count promises nothing: no records are read and no failure is reported, though
    // countText still shows the number.
    const qint64 promised = qMax<qint64>(header.count, 0);
    // No more than the file holds: a count that promises more must not cost memory.
    const qint64 present = qMax<qint64>(stamp.size - ArcIndex::HeaderSize, 0);
    // With 10 records promised and bytes for four and a half, the buffer holds four and a half,
    // and the division below keeps 4.
    QByteArray records(qMin(promised * ArcIndex::RecordSize, present), Qt::Uninitialized);
    if ((error = file.readAt(ArcIndex::HeaderSize, {records.data(), std::size_t(records.size())},
                             got))) {
        result.failure = systemFailure(error, FailedOn::Archive, shown);
        return result;
    }
    const qint64 complete = qint64(got) / ArcIndex::RecordSize;
    records.truncate(complete * ArcIndex::RecordSize);
    result.entries = table.append(std::move(records), namesCodePage);

    if (complete < promised)
        result.failure = truncated(shown, qint64(ArcIndex::HeaderSize + got), promised, complete);
    return result;
}
