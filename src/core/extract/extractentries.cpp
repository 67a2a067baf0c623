#include "core/extract/extractentries.h"

#include "core/extract/entrytree.h"
#include "core/text/fieldtext.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// More threads than this gain nothing: the file system's own locks are the limit.
constexpr int MostWorkers = 8;

// An entry to copy: as checked, and spelt as the list's tree spells it.
struct PlannedEntry
{
    int entry = 0;
    CheckedEntry checked;
};

// What extracting the entries in list order makes, decided before anything is made: entries
// that are refused before anything is made for them, and the others in groups of one file
// each: a group's entries in list order, the groups in the order of their first entry.
struct Plan
{
    std::vector<std::vector<PlannedEntry>> groups;
    std::vector<std::optional<Failure>> refused;  // by entry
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

Plan planOf(const Extractor &extractor, const std::vector<EntryTexts> &entries)
{
    Plan plan;
    plan.refused.resize(entries.size());
    EntryTree tree;
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        std::variant<CheckedEntry, Failure> checked = extractor.check(entries[entry]);
        if (Failure *failure = std::get_if<Failure>(&checked)) {
            plan.refused[entry] = std::move(*failure);
            continue;
        }
        CheckedEntry &entryChecked = std::get<CheckedEntry>(checked);
        std::variant<EntryTree::Placed, EntryTree::InTheWay> placed =
                tree.add(int(entry), entryChecked.name);
        if (const auto *way = std::get_if<EntryTree::InTheWay>(&placed)) {
            plan.refused[entry] = inTheWay(*way, extractor, entries);
            continue;
        }
        EntryTree::Placed &file = std::get<EntryTree::Placed>(placed);
        if (std::size_t(file.file) == plan.groups.size())
            plan.groups.emplace_back();
        plan.groups[std::size_t(file.file)].push_back(
                {int(entry), {entryChecked.range, std::move(file.name)}});
    }
    return plan;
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
    // refused entries are done before the copy starts.
    Progress(CopySink *sink, int refused)
        : m_sink(sink)
        , m_done(refused)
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
    std::atomic<int> m_done;
};

} // namespace

ExtractionResult extractEntries(const ExtractionPlaces &places,
                                const std::vector<EntryTexts> &entries, const CopyControl &control,
                                const ExtractionOptions &options)
{
    ExtractionResult result;
    // Each worker copies with an extractor of its own: its own handles on the archive and the
    // output folder, its own walk. Folders that two make at once are made once; each opens
    // them from its parent as any walk does.
    std::vector<std::unique_ptr<Extractor>> extractors;
    extractors.push_back(std::make_unique<Extractor>(places, options));
    if (extractors.front()->setupFailure()) {
        result.setupFailure = extractors.front()->setupFailure();
        return result;
    }
    const Plan plan = planOf(*extractors.front(), entries);
    const auto &groups = plan.groups;
    const int workers = workerCount(options, groups.size());
    while (int(extractors.size()) < workers) {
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
    Progress progress(control.sink,
                      int(std::count_if(plan.refused.cbegin(), plan.refused.cend(),
                                        [](const auto &refused) { return refused.has_value(); })));
    std::vector<std::optional<ExtractOutcome>> outcomes(entries.size());
    std::atomic<std::size_t> nextGroup = 0;
    const auto work = [&](Extractor &extractor) {
        CopyControl entryControl{.stop = stopAll.get_token(), .sink = &progress};
        for (std::size_t group; (group = nextGroup++) < groups.size();) {
            for (const PlannedEntry &planned : groups[group]) {
                if (stopAll.stop_requested())
                    return;
                entryControl.entry = planned.entry;
                std::optional<ExtractOutcome> &outcome = outcomes[std::size_t(planned.entry)];
                outcome = extractor.extract(planned.checked, entryControl);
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
    std::vector<const EntryName *> names(entries.size());
    for (const std::vector<PlannedEntry> &group : groups) {
        for (const PlannedEntry &planned : group)
            names[std::size_t(planned.entry)] = &planned.checked.name;
    }
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        const std::optional<ExtractOutcome> &outcome = outcomes[entry];
        const Failure *failure = plan.refused[entry] ? &*plan.refused[entry]
                : outcome                             ? std::get_if<Failure>(&*outcome)
                                                      : nullptr;
        if (outcome && std::holds_alternative<Extracted>(*outcome)) {
            result.written.push_back(*names[entry]);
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
