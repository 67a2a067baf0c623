/*
 * Runs an extraction on a second thread while the calling thread polls it, then turns the finished
 * result into an exit status and a closing message. The copy reports into an ExtractionWatch,
 * whose counters the calling thread reads for the bar, and a stop source carries an interruption
 * the other way. The status and the message are both worked out from the returned result, which
 * neither of them changes.
 */
#include "cli/extractionrun.h"

#include "cli/console.h"
#include "cli/exitstatus.h"
#include "cli/extractionwatch.h"
#include "cli/progressbar.h"
#include "core/archive/listedarchive.h"
#include "core/extract/extractionreport.h"
#include "core/platform/interruption.h"

#include <future>
#include <thread>

using namespace Qt::StringLiterals;

ExtractionResult extractShowingProgress(const ExtractionPlaces &places,
                                        const std::vector<EntryTexts> &entries, qint64 bytes,
                                        const ExtractionOptions &options, bool pauseMidCopy)
{
    ExtractionWatch watch(entries.size(), pauseMidCopy);
    std::stop_source stop;
    std::packaged_task<ExtractionResult()> task([&] {
        return extractEntries(places, entries, {.stop = stop.get_token(), .sink = &watch}, options);
    });
    // The future has to be taken before the task is moved into the thread. As copy is declared
    // after watch and stop, it is joined before they are destroyed, even if the loop below throws.
    std::future<ExtractionResult> result = task.get_future();
    std::jthread copy(std::move(task));

    StandardStream error(StandardStream::Error);
    std::optional<ProgressBar> bar;
    if (error.isTerminal())
        bar.emplace(error, int(entries.size()), bytes);
    // The bar is drawn before the first wait, so even a very short extraction shows it once. The
    // 100 ms wait also bounds how long an interruption goes unnoticed.
    do {
        if (interrupted())
            stop.request_stop();
        if (bar)
            bar->show(watch.done(), watch.copied());
    } while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
    if (bar)
        bar->clear();
    // An exception thrown in the copying task comes out here, on the calling thread.
    return result.get();
}

int extractionStatus(const ExtractionResult &result, const ExtractionPlaces &places)
{
    if (result.cancelled)
        return ExitCancelled;
    if (result.setupFailure) {
        // The archive, or else the output folder.
        InputFile archive;
        FileStamp stamp;
        // The result does not say which of the two failed, so the archive is opened again: if that
        // fails too, the archive is to blame, otherwise the folder.
        return openListedArchive(places.archivePath, places.listedArchive, archive, stamp)
                ? ExitArchiveUnreadable
                : ExitSomeFailed;
    }
    // One entry that failed because the archive changed decides the status, whatever the other
    // failures are.
    for (const EntryFailure &failure : result.failures) {
        if (failure.failure.number == ArchiveChanged)
            return ExitArchiveUnreadable;
    }
    return result.failures.empty() ? ExitDone : ExitSomeFailed;
}

bool reportExtraction(const ExtractionResult &result, const QString &folder,
                      std::optional<int> listedCount)
{
    const ExtractionSummary summary = extractionSummary(result, folder, listedCount);
    if (summary.failure) {
        printFailure(*summary.failure);
        // The message names the first few of each reason; a script's log gets them all.
        if (!summary.details.isEmpty() && result.failures.size() > 3)
            printMessage(u"Every entry that was not extracted:\n"_s + summary.details);
        return true;
    }
    // Only a failed write to standard output makes this function return false, so a cancelled run
    // returns true.
    if (result.cancelled) {
        printMessage(summary.information);
        return true;
    }
    return printOutput(summary.information + u'\n');
}
