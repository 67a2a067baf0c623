#include "core/extract/extractentries.h"

#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

// More threads than this gain nothing: the file system's own locks are the limit.
constexpr int MostWorkers = 8;

// The file an entry's name makes, as a file system that ignores case, and drops the dots and
// spaces at a name's end, takes it: its parts between separators, "." and empty ones left out,
// each case-folded and without those dots and spaces. Entries of one target are copied in list
// order, on one thread. A name that extraction refuses makes no file: grouping it with another
// costs nothing but order.
QString targetKey(const QString &fileNameText)
{
    QString key;
    key.reserve(fileNameText.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= fileNameText.size(); ++i) {
        if (i < fileNameText.size() && fileNameText[i] != u'\\' && fileNameText[i] != u'/')
            continue;
        QStringView part = QStringView(fileNameText).sliced(start, i - start);
        start = i + 1;
        while (part.endsWith(u'.') || part.endsWith(u' '))
            part.chop(1);
        if (part.isEmpty())
            continue;
        if (!key.isEmpty())
            key += u'/';
        key += part;
    }
    return key.toCaseFolded();
}

// The entries, in groups of one target each: a group's entries in list order, the groups in the
// order of their first entry.
std::vector<std::vector<int>> groupsByTarget(const std::vector<EntryTexts> &entries)
{
    std::vector<std::vector<int>> groups;
    QHash<QString, std::size_t> groupOf;
    groupOf.reserve(qsizetype(entries.size()));
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        const QString key = targetKey(entries[entry].fileNameText);
        auto place = groupOf.constFind(key);
        if (place == groupOf.constEnd()) {
            place = groupOf.insert(key, groups.size());
            groups.emplace_back();
        }
        groups[*place].push_back(int(entry));
    }
    return groups;
}

int workerCount(const ExtractionOptions &options, std::size_t groups)
{
    const int wanted = options.workers > 0 ? options.workers
                                           : std::min(QThread::idealThreadCount(), MostWorkers);
    return int(std::clamp<std::size_t>(groups, 1, std::size_t(std::max(wanted, 1))));
}

// Hands on where the copies are, with how many entries are done.
class Progress final : public CopySink
{
public:
    explicit Progress(CopySink *sink)
        : m_sink(sink)
    {
    }

    void entryDone() { ++m_done; }

    void reached(const CopyPosition &position, const std::stop_token &stop) override
    {
        if (!m_sink)
            return;
        CopyPosition withDone = position;
        withDone.done = m_done;
        m_sink->reached(withDone, stop);
    }

private:
    CopySink *const m_sink;
    std::atomic<int> m_done = 0;
};

} // namespace

ExtractionResult extractEntries(const ExtractionPlaces &places,
                                const std::vector<EntryTexts> &entries, const CopyControl &control,
                                const ExtractionOptions &options)
{
    ExtractionResult result;
    const std::vector<std::vector<int>> groups = groupsByTarget(entries);
    const int workers = workerCount(options, groups.size());

    // Each worker copies with an extractor of its own: its own handles on the archive and the
    // output folder, its own walk. Folders that two make at once are made once; each opens
    // them from its parent as any walk does.
    std::vector<std::unique_ptr<Extractor>> extractors;
    for (int worker = 0; worker < workers; ++worker) {
        extractors.push_back(std::make_unique<Extractor>(places, options));
        if (extractors.back()->setupFailure()) {
            result.setupFailure = extractors.back()->setupFailure();
            return result;
        }
    }

    // A failure that would meet every later entry stops the others as a cancel does.
    std::stop_source stopAll;
    const std::stop_callback cancelled(control.stop, [&] { stopAll.request_stop(); });
    std::atomic<bool> stoppedByFailure = false;
    Progress progress(control.sink);
    std::vector<std::optional<ExtractOutcome>> outcomes(entries.size());
    std::atomic<std::size_t> nextGroup = 0;
    const auto work = [&](Extractor &extractor) {
        CopyControl entryControl{.stop = stopAll.get_token(), .sink = &progress};
        for (std::size_t group; (group = nextGroup++) < groups.size();) {
            for (const int entry : groups[group]) {
                if (stopAll.stop_requested())
                    return;
                entryControl.entry = entry;
                std::optional<ExtractOutcome> &outcome = outcomes[std::size_t(entry)];
                outcome = extractor.extract(entries[std::size_t(entry)], entryControl);
                progress.entryDone();
                const Failure *failure = std::get_if<Failure>(&*outcome);
                if (failure && failure->meetsEveryEntry) {
                    stoppedByFailure = true;
                    stopAll.request_stop();
                }
            }
        }
    };
    {
        std::vector<std::jthread> threads;
        for (int worker = 1; worker < workers; ++worker)
            threads.emplace_back([&, worker] { work(*extractors[std::size_t(worker)]); });
        work(*extractors.front());
    }

    // What became of each entry, in list order: an entry not copied, or abandoned mid-copy, was
    // not tried when a failure stopped the run, and was cancelled when the user did.
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        const std::optional<ExtractOutcome> &outcome = outcomes[entry];
        if (outcome && std::holds_alternative<Extracted>(*outcome)) {
            ++result.writtenCount;
        } else if (const Failure *failure = outcome ? std::get_if<Failure>(&*outcome) : nullptr) {
            result.failures.push_back({int(entry), entries[entry].fileNameText, *failure});
        } else if (stoppedByFailure) {
            ++result.untriedCount;
        } else {
            result.cancelled = true;
        }
    }
    return result;
}
