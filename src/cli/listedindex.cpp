/*
 * Loads the index for a command, prints a failure at once and keeps it in the result, so that
 * callers need only look at isOpen() and status(). worseStatus then joins that status with the one
 * from the command's own work.
 */
#include "cli/listedindex.h"

#include "cli/console.h"
#include "cli/exitstatus.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

ListedIndex loadListedIndex(const QString &archive, unsigned namesCodePage)
{
    ListedIndex index;
    const QFileInfo file(archive);
    index.archivePath = file.absoluteFilePath();
    // Named on the command line, not chosen in a dialog: it may never have been there.
    if (!file.exists()) {
        // Although the failure is marked as CommandLineRefused, status() gives
        // ExitArchiveUnreadable for it, as for every failure of the load.
        index.load.failure = Failure{CommandLineRefused, u"There is no archive \"%1\"."_s.arg(
                                                                 QDir::toNativeSeparators(index.archivePath))};
        printFailure(*index.load.failure);
        return index;
    }
    EntryTable table;
    index.load = loadIndex(index.archivePath, table, namesCodePage);
    if (index.load.failure)
        printFailure(*index.load.failure);
    return index;
}

int ListedIndex::status() const
{
    return load.failure ? ExitArchiveUnreadable : ExitDone;
}

int worseStatus(int one, int other)
{
    // The order is spelled out because the numbers do not follow it: 2, a wrong command line,
    // outranks 3, an unreadable archive. A status missing from this list would rank after ExitDone
    // and so lose to any that is in it.
    static constexpr std::array<int, 5> fromWorst = {ExitCancelled, ExitUsage,
                                                      ExitArchiveUnreadable, ExitSomeFailed,
                                                      ExitDone};
    const auto rank = [](int status) { return std::find(fromWorst.cbegin(), fromWorst.cend(), status); };
    return rank(one) <= rank(other) ? one : other;
}
