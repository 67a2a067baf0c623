#include "core/extract/extractentries.h"

#include "core/extract/entrytree.h"
#include "core/text/fieldtext.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// More threads than this gain nothing: the file system's own locks are the limit.
constexpr int MostWorkers = 8;

// What extracting the list in its order does with one entry, decided before it is copied.
struct PlannedEntry
{
    std::optional<Failure> refused;        // before anything is made for it
    std::optional<CheckedEntry> checked;   // else: to copy, spelt as the list's tree spells it
    std::size_t previousOfFile = SIZE_MAX; // the entry before it that writes the same file
};

Failure inTheWay(const EntryTree::InTheWay &way, const Extractor &extractor,
                 const std::vector<EntryTexts> &entries)
{
    const QString shown = extractor.shownPath(way.parts, way.parts.size());
    const QString earlier = shownText(entries[std::size_t(way.entry)].fileNameText);
    return {InTheWay,
            way.isFile ? u"A file is in the way of the folder \"%1\": the entry \"%2\" before it "
                         u"makes a file there. Nothing was written."_s.arg(shown, earlier)
                       : u"A folder is in the way of the file \"%1\": the entry \"%2\" before it "
                         u"makes a folder there. Nothing was written."_s.arg(shown, earlier)};
}

// The entries as extracting them in list order takes them, decided one after another, in list
// order, by one thread, while the workers copy those decided so far: each takes the next entry
// of the list, and an entry that writes the same file as an earlier one waits until that one
// is done, so that the later one is what stays. Taking an entry and marking it done need no
// lock; only a worker that has to wait takes one.
class Plan
{
public:
    Plan(const Extractor &extractor, const std::vector<EntryTexts> &entries)
        : m_extractor(extractor)
        , m_entries(entries)
        , m_planned(entries.size())
        , m_done(std::make_unique<std::atomic<bool>[]>(entries.size()))
    {
    }

    // Decides every entry, in list order, however the copy goes: what was refused before
    // anything was made is told of a cancelled list too.
    void decide()
    {
        EntryTree tree;
        std::vector<std::size_t> lastOfFile;  // by the tree's file numbers
        for (std::size_t entry = 0; entry < m_entries.size(); ++entry) {
            PlannedEntry &planned = m_planned[entry];
            std::variant<CheckedEntry, Failure> checked = m_extractor.check(m_entries[entry]);
            if (Failure *failure = std::get_if<Failure>(&checked)) {
                planned.refused = std::move(*failure);
            } else {
                CheckedEntry &entryChecked = std::get<CheckedEntry>(checked);
                auto placed = tree.add(int(entry), entryChecked.name);
                if (const auto *way = std::get_if<EntryTree::InTheWay>(&placed)) {
                    planned.refused = inTheWay(*way, m_extractor, m_entries);
                } else {
                    EntryTree::Placed &file = std::get<EntryTree::Placed>(placed);
                    if (std::size_t(file.file) == lastOfFile.size())
                        lastOfFile.push_back(SIZE_MAX);
                    planned.previousOfFile = std::exchange(lastOfFile[std::size_t(file.file)], entry);
                    planned.checked = CheckedEntry{entryChecked.range, std::move(file.name)};
                }
            }
            // Told in batches: a worker that waits for an entry waits a few entries longer.
            if (entry % 64 == 63 || entry + 1 == m_entries.size())
                publish(m_decided, entry + 1);
        }
    }

    // The next entry of the list for a worker to take, once it is decided and the entry before
    // it of the same file is done; none when every entry is taken or stop is requested.
    std::optional<std::size_t> take(const std::stop_token &stop)
    {
        if (stop.stop_requested())
            return std::nullopt;
        const std::size_t entry = m_next.fetch_add(1);
        if (entry >= m_planned.size())
            return std::nullopt;
        // Neither wait lasts: the plan is always decided to its end, and an entry taken is
        // always done, within one step of a stop.
        waitFor([&] { return m_decided.load() > entry; });
        const std::size_t previous = m_planned[entry].previousOfFile;
        if (previous != SIZE_MAX)
            waitFor([&] { return m_done[previous].load(); });
        return entry;
    }

    const PlannedEntry &planned(std::size_t entry) const { return m_planned[entry]; }

    void done(std::size_t entry) { publish(m_done[entry], true); }

private:
    // Sets what a worker may wait for, and wakes those that wait. A worker counts itself as
    // waiting before it looks again, so that one of the two always sees the other.
    template<typename T, typename V>
    void publish(std::atomic<T> &value, V now)
    {
        value.store(T(now));
        if (m_waiting.load() > 0) {
            { const std::lock_guard lock(m_mutex); }
            m_changed.notify_all();
        }
    }

    template<typename Ready>
    void waitFor(Ready ready)
    {
        if (ready())
            return;
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.wait(lock, ready);
        --m_waiting;
    }

    const Extractor &m_extractor;
    const std::vector<EntryTexts> &m_entries;
    std::vector<PlannedEntry> m_planned;  // each written once, before it counts as decided

    std::atomic<std::size_t> m_decided = 0;
    std::atomic<std::size_t> m_next = 0;
    std::unique_ptr<std::atomic<bool>[]> m_done;  // by entry
    std::atomic<int> m_waiting = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

} // namespace

int workersWanted(const ExtractionOptions &options)
{
    return std::max(1, options.workers > 0 ? options.workers
                                           : std::min(QThread::idealThreadCount(), MostWorkers));
}

ExtractionResult extractEntries(const ExtractionPlaces &places,
                                const std::vector<EntryTexts> &entries, const CopyControl &control,
                                const ExtractionOptions &options)
{
    ExtractionResult result;
    result.total = int(entries.size());
    // Each worker copies with an extractor of its own: its own handles on the archive and the
    // output folder, its own walk. Folders that two make at once are made once, spelt alike;
    // each opens them from its parent as any walk does.
    Extractor first(places, options);
    if (first.setupFailure()) {
        result.setupFailure = first.setupFailure();
        return result;
    }
    Plan plan(first, entries);
    const int workers = int(std::clamp<std::size_t>(entries.size(), 1,
                                                    std::size_t(workersWanted(options))));

    // A failure of the archive or the output folder stops the others as a cancel does.
    std::stop_source stopAll;
    const std::stop_callback cancelled(control.stop, [&] { stopAll.request_stop(); });
    std::atomic<bool> stoppedByFailure = false;
    std::vector<std::optional<ExtractOutcome>> outcomes(entries.size());
    const auto work = [&](Extractor &extractor, int worker) {
        CopyControl entryControl{.stop = stopAll.get_token(), .sink = control.sink, .worker = worker};
        while (const std::optional<std::size_t> entry = plan.take(entryControl.stop)) {
            const PlannedEntry &planned = plan.planned(*entry);
            // Taken as the stop came, it is not begun.
            if (planned.checked && !entryControl.stop.stop_requested()) {
                entryControl.entry = int(*entry);
                outcomes[*entry] = extractor.extract(*planned.checked, entryControl);
                const Failure *failure = std::get_if<Failure>(&*outcomes[*entry]);
                if (failure && failure->meetsEveryEntry) {
                    stoppedByFailure = true;
                    stopAll.request_stop();
                }
            }
            plan.done(*entry);
            if (control.sink)
                control.sink->entryDone({.entry = int(*entry), .worker = worker});
        }
    };
    {
        std::vector<std::jthread> threads;
        for (int worker = 1; worker < workers; ++worker) {
            threads.emplace_back([&, worker] {
                Extractor extractor(places, options);
                // Opened once already, the places seldom fail a second time; where they do,
                // the other workers copy this one's share.
                if (!extractor.setupFailure())
                    work(extractor, worker);
            });
        }
        plan.decide();
        work(first, 0);
    }

    // What became of each entry, in list order: an entry not copied, or abandoned mid-copy, was
    // not tried when a failure stopped the run, and was cancelled when the user did.
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        const PlannedEntry &planned = plan.planned(entry);
        const std::optional<ExtractOutcome> &outcome = outcomes[entry];
        const Failure *failure = planned.refused ? &*planned.refused
                : outcome                         ? std::get_if<Failure>(&*outcome)
                                                  : nullptr;
        if (outcome && std::holds_alternative<Extracted>(*outcome)) {
            result.written.push_back(planned.checked->name);
        } else if (failure) {
            result.failures.push_back({int(entry), entries[entry].fileNameText, *failure});
        } else if (stoppedByFailure) {
            ++result.untriedCount;
        } else {
            result.cancelled = true;
        }
    }
    result.writtenCount = int(result.written.size());
    return result;
}
