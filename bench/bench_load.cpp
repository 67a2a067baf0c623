// The load of the largest archive (32767 entries) into the real widgets, beside a baseline that
// only fills a bare QListWidget with the same rows; on Linux also the resident memory the load
// takes at its peak. Run with the offscreen platform:
//   QT_QPA_PLATFORM=offscreen bench_load --benchmark_repetitions=10
#include "arcwriter.h"
#include "benchmain.h"
#include "gamearchive.h"
#include "core/archive/indexload.h"
#include "core/archive/indexproblems.h"
#include "core/archive/indextablemodel.h"
#include "testservices.h"
#include "window/indexwindow.h"
#include "window/mainwindow.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>
#include <QListWidget>
#include <QTableView>
#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

#ifdef Q_OS_LINUX
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr int LargestCount = 32767;

// One archive for the whole run, with names like those of a real game tree.
const QString &largestArchive()
{
    static QTemporaryDir dir(benchFolderPattern(u"bench_load"_s));
    static const QString path = [] {
        ArcWriter writer;
        for (int i = 0; i < LargestCount; ++i) {
            const QByteArray name = "data\\level" + QByteArray::number(i % 40) + "\\texture_"
                    + QByteArray::number(i) + ".dds";
            writer.record({name, quint32(i) * 2654435761u, 4096 + i, quint16(i), quint16(~i),
                           0x100000 + i * 4096});
        }
        const QString file = dir.filePath(u"largest.arc"_s);
        if (!writer.writeTo(file))
            qFatal("cannot write the benchmark archive");
        return file;
    }();
    return path;
}

// An archive as large, laid out as a game's: 32767 entries in 2000 folders of two levels below
// "data", some at the top, every fifth without an extension, each entry's bytes beginning as
// its kind begins (75 MiB).
const QString &gameArchivePath()
{
    static QTemporaryDir dir(benchFolderPattern(u"bench_load"_s));
    static const QString path = [] {
        const QString file = dir.filePath(u"game.arc"_s);
        if (!gameArchive(LargestCount, 50, 40).writeTo(file))
            qFatal("cannot write the benchmark archive");
        return file;
    }();
    return path;
}

struct ListRow
{
    QString text;
    int itemData = 0;
};

// The same rows the load produces, made outside the timed part.
const std::vector<ListRow> &largestRows()
{
    static const std::vector<ListRow> rows = [] {
        EntryTable table;
        const EntryRecords entries = loadIndex(largestArchive(), table).entries;
        std::vector<ListRow> made;
        for (int entry = 0; entry < entries.count(); ++entry)
            made.push_back({entries.rowText(entry), entries.column(entry)});
        return made;
    }();
    return rows;
}

struct Window
{
    ScriptedArchiveChooser dialog;
    RecordingMessageBox messages;
    MainWindow window{WindowServices{dialog.service(), messages, QString()}};
    QPushButton *open = window.findChild<QPushButton *>(u"openButton"_s);

    void load(const QString &path = largestArchive())
    {
        dialog.choose(path);
        open->click();
    }

    // Opens the index window, and paints it.
    QTableView *showIndex()
    {
        window.findChild<QAction *>(u"indexAction"_s)->trigger();
        auto *index = window.findChild<IndexWindow *>();
        index->repaint();
        return index->findChild<QTableView *>();
    }

    IndexWindow *index() { return window.findChild<IndexWindow *>(); }
    QTreeView *folders() { return index()->findChild<QTreeView *>(u"folderTree"_s); }
    IndexTableModel *indexModel() { return window.findChild<IndexTableModel *>(); }

    // Waits until the index window has the kinds of all entries.
    void waitForKinds()
    {
        while (indexModel()->kindsPending() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
};

void BM_FillListBaseline(benchmark::State &state)
{
    const std::vector<ListRow> &rows = largestRows();
    for (auto _ : state) {
        state.PauseTiming();
        // A list as the tool's list is set up, filled the plain way: one row after another.
        auto list = std::make_unique<QListWidget>();
        list->setUniformItemSizes(true);
        state.ResumeTiming();
        for (const ListRow &row : rows) {
            auto *item = new QListWidgetItem(row.text);
            item->setData(Qt::UserRole, row.itemData);
            list->addItem(item);
        }
        benchmark::DoNotOptimize(list->count());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillListBaseline)->Unit(benchmark::kMillisecond);

// The load's own part, without widgets: reading the index into the entry table.
void BM_LoadIndexOnly(benchmark::State &state)
{
    const QString path = largestArchive();
    for (auto _ : state) {
        state.PauseTiming();
        auto table = std::make_unique<EntryTable>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(loadIndex(path, *table));
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadIndexOnly)->Unit(benchmark::kMillisecond);

const LoadResult &largestLoad()
{
    static EntryTable table;
    static const LoadResult result = loadIndex(largestArchive(), table);
    return result;
}

// The problem finder alone over the loaded records, with the places of their names, beside the
// load's own part above.
void BM_FindIndexProblems(benchmark::State &state)
{
    const LoadResult &load = largestLoad();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
                IndexProblems(load.entries, load.archive->size, EntryPlaces(load.entries)));
    }
}
BENCHMARK(BM_FindIndexProblems)->Unit(benchmark::kMillisecond);

// What the index window's model adds to a load, and, once it is first looked at, to that
// load: the problems, the map and the sums.
void BM_IndexTableModel(benchmark::State &state)
{
    const LoadResult &load = largestLoad();
    IndexTableModel model;
    for (auto _ : state) {
        model.setEntries(load.entries, load.archive->size);
        benchmark::DoNotOptimize(model.sums());
    }
}
BENCHMARK(BM_IndexTableModel)->Unit(benchmark::kMillisecond);

void BM_LoadLargestArchive(benchmark::State &state)
{
    largestRows();
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        state.ResumeTiming();
        window->load();
        state.PauseTiming();
        if (!window->messages.failures.empty())
            state.SkipWithError("the load failed");
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLargestArchive)->Unit(benchmark::kMillisecond);

// The same load in a window on screen, up to the list's first paint: the list lays its rows out
// then.
void BM_LoadLargestArchiveShown(benchmark::State &state)
{
    largestRows();
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        window->window.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        window->load();
        window->window.repaint();
        state.PauseTiming();
        if (!window->messages.failures.empty())
            state.SkipWithError("the load failed");
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLargestArchiveShown)->Unit(benchmark::kMillisecond);

// The index window of the largest archive, from its making to its first paint.
void BM_IndexWindowShown(benchmark::State &state)
{
    largestRows();
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        window->load();
        window->window.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        benchmark::DoNotOptimize(window->showIndex());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IndexWindowShown)->Unit(benchmark::kMillisecond);

// The same for the archive of 2000 folders, its folder tree beside the table.
void BM_BrowserShown(benchmark::State &state)
{
    gameArchivePath();
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        window->load(gameArchivePath());
        window->window.show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        benchmark::DoNotOptimize(window->showIndex());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BrowserShown)->Unit(benchmark::kMillisecond);

// A folder chosen in the tree of the archive of 2000 folders, up to the table's next paint:
// one of 16 entries, one of 640 with the folders below it, "All entries" after a small one.
enum class Chosen { Zone, Area, All };

void BM_ChooseFolder(benchmark::State &state)
{
    gameArchivePath();
    const auto chosen = Chosen(state.range(0));
    auto window = std::make_unique<Window>();
    window->load(gameArchivePath());
    window->window.show();
    QTableView *table = window->showIndex();
    window->waitForKinds();
    QTreeView *tree = window->folders();
    const QAbstractItemModel *folders = tree->model();
    const QModelIndex all = folders->index(0, 0);
    const QModelIndex data = folders->index(0, 0, all);
    const QModelIndex area = folders->index(7, 0, data);
    const QModelIndex zone = folders->index(12, 0, area);
    const QModelIndex other = folders->index(13, 0, area);
    for (auto _ : state) {
        state.PauseTiming();
        tree->setCurrentIndex(chosen == Chosen::Zone ? other : zone);
        table->repaint();
        state.ResumeTiming();
        tree->setCurrentIndex(chosen == Chosen::Zone ? zone : chosen == Chosen::Area ? area : all);
        table->repaint();
    }
    state.counters["rows"] = table->model()->rowCount();
}
BENCHMARK(BM_ChooseFolder)
        ->Arg(int(Chosen::Zone))
        ->Arg(int(Chosen::Area))
        ->Arg(int(Chosen::All))
        ->Unit(benchmark::kMillisecond);

void runEventsFor(int ms)
{
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the window's event loop until done() holds; how long the longest time was in which the
// window's thread did not come back to its events (a timer that fires whenever it does notes
// the gaps, from its first firing on: before that come the events that came before).
double longestStallMs(const std::function<bool()> &done)
{
    QElapsedTimer sinceTick;
    double longest = 0;
    int ticks = 0;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (ticks++ > 0)
            longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    tick.start();
    sinceTick.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return longest;
}

// The kinds of the archive of 2000 folders, found beside the index window shown: after a load
// into the window, until all are known, and the longest the window's thread was kept from its
// events meanwhile (the load's repaint of the table among them). Its baseline (found first):
// the same window after the same load, its kinds found, its event loop run for 25 ms, for what
// the machine's load alone makes.
void BM_FindKinds(benchmark::State &state)
{
    const bool baseline = state.range(0) != 0;
    double longestMs = 0;
    Window window;
    window.load(gameArchivePath());
    window.window.show();
    window.showIndex();
    window.waitForKinds();
    for (auto _ : state) {
        state.PauseTiming();
        runEventsFor(50);
        window.load(gameArchivePath());
        if (baseline)
            window.waitForKinds();
        QElapsedTimer running;
        running.start();
        state.ResumeTiming();
        const double stall = longestStallMs([&] {
            return baseline ? running.elapsed() >= 25 : window.indexModel()->kindsPending() == 0;
        });
        state.PauseTiming();
        longestMs = std::max(longestMs, stall);
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longestMs;
}
BENCHMARK(BM_FindKinds)->ArgName("baseline")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A repaint of the whole shown index window of the archive of 2000 folders, its kinds known:
// what a stall of the window's thread above compares with.
void BM_BrowserRepaint(benchmark::State &state)
{
    gameArchivePath();
    Window window;
    window.load(gameArchivePath());
    window.window.show();
    window.showIndex();
    window.waitForKinds();
    for (auto _ : state)
        window.index()->repaint();
}
BENCHMARK(BM_BrowserRepaint)->Unit(benchmark::kMillisecond);

// A click on a header of the index window's table, up to the next paint: by size, by name.
void BM_IndexWindowSort(benchmark::State &state)
{
    largestRows();
    const int column = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        window->load();
        window->window.show();
        QTableView *table = window->showIndex();
        state.ResumeTiming();
        table->sortByColumn(column, Qt::DescendingOrder);
        table->repaint();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_IndexWindowSort)
        ->Arg(IndexTableModel::SizeColumn)
        ->Arg(IndexTableModel::NameColumn)
        ->Unit(benchmark::kMillisecond);

// Ten loads in a row in one window: the entry table keeps growing; the tenth load must not pay
// for the nine before it.
void BM_TenLoadsInOneWindow(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    double first = 0;
    double tenth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>();
        state.ResumeTiming();
        for (int load = 1; load <= 10; ++load) {
            const auto start = Clock::now();
            window->load();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (load == 1)
                first += ms;
            if (load == 10)
                tenth += ms;
        }
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = benchmark::Counter(first, benchmark::Counter::kAvgIterations);
    state.counters["tenth_ms"] = benchmark::Counter(tenth, benchmark::Counter::kAvgIterations);
    state.counters["tenth_per_first"] = tenth / first;
}
BENCHMARK(BM_TenLoadsInOneWindow)->Unit(benchmark::kMillisecond);

#ifdef Q_OS_LINUX
// How much the resident memory grows at its peak while a new window loads the largest archive
// and lays out and paints its list, over the window before the load; and after ten loads.
void BM_LoadPeakMemory(benchmark::State &state)
{
    largestArchive();
    qint64 firstKiB = 0;
    qint64 tenthKiB = 0;
    for (auto _ : state) {
        Window window;
        window.window.show();
        QCoreApplication::processEvents();
        // Memory the heap holds from before would be taken again without growing.
        ::malloc_trim(0);
        resetPeakResident();
        const qint64 before = statusKiB("VmRSS");
        for (int load = 1; load <= 10; ++load) {
            window.load();
            window.window.repaint();
            if (load == 1)
                firstKiB = statusKiB("VmHWM") - before;
        }
        tenthKiB = statusKiB("VmHWM") - before;
    }
    state.counters["peak_growth_first_KiB"] = double(firstKiB);
    state.counters["peak_growth_tenth_KiB"] = double(tenthKiB);
}
BENCHMARK(BM_LoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same for the index window over the largest archive: its making and first paint, then a
// sort by name; over the window with the archive loaded.
void BM_IndexWindowPeakMemory(benchmark::State &state)
{
    largestArchive();
    qint64 shownKiB = 0;
    qint64 sortedKiB = 0;
    for (auto _ : state) {
        Window window;
        window.window.show();
        window.load();
        window.window.repaint();
        ::malloc_trim(0);
        resetPeakResident();
        const qint64 before = statusKiB("VmRSS");
        QTableView *table = window.showIndex();
        shownKiB = statusKiB("VmHWM") - before;
        table->sortByColumn(IndexTableModel::NameColumn, Qt::AscendingOrder);
        table->repaint();
        sortedKiB = statusKiB("VmHWM") - before;
    }
    state.counters["peak_growth_shown_KiB"] = double(shownKiB);
    state.counters["peak_growth_sorted_KiB"] = double(sortedKiB);
}
BENCHMARK(BM_IndexWindowPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The index window over the archive of 2000 folders, over the main window with it loaded: shown,
// then with every entry's kind found, then sorted by name, a folder chosen and every folder
// of the tree unfolded.
void BM_BrowserPeakMemory(benchmark::State &state)
{
    gameArchivePath();
    qint64 shownKiB = 0;
    qint64 kindsKiB = 0;
    qint64 browsedKiB = 0;
    for (auto _ : state) {
        Window window;
        window.window.show();
        window.load(gameArchivePath());
        window.window.repaint();
        ::malloc_trim(0);
        resetPeakResident();
        const qint64 before = statusKiB("VmRSS");
        QTableView *table = window.showIndex();
        shownKiB = statusKiB("VmHWM") - before;
        window.waitForKinds();
        table->repaint();
        kindsKiB = statusKiB("VmHWM") - before;
        table->sortByColumn(IndexTableModel::NameColumn, Qt::AscendingOrder);
        QTreeView *tree = window.folders();
        tree->expandAll();
        tree->setCurrentIndex(tree->model()->index(0, 0, tree->model()->index(0, 0)));
        window.index()->repaint();
        browsedKiB = statusKiB("VmHWM") - before;
    }
    state.counters["peak_growth_shown_KiB"] = double(shownKiB);
    state.counters["peak_growth_kinds_KiB"] = double(kindsKiB);
    state.counters["peak_growth_browsed_KiB"] = double(browsedKiB);
}
BENCHMARK(BM_BrowserPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

} // namespace

VELTRANE_BENCHMARK_MAIN()
