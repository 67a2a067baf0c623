// The load of the largest archive (32767 entries) into the real widgets, beside a baseline that
// only fills a bare QListWidget with the same rows; on Linux also the resident memory the load
// takes at its peak. Run with the offscreen platform:
//   QT_QPA_PLATFORM=offscreen bench_load --benchmark_repetitions=10
#include "arcwriter.h"
#include "benchmain.h"
#include "core/archive/indexload.h"
#include "core/archive/indexproblems.h"
#include "core/archive/indextablemodel.h"
#include "testservices.h"
#include "window/indexwindow.h"
#include "window/mainwindow.h"

#include <QAction>
#include <QHeaderView>
#include <QListWidget>
#include <QTableView>
#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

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

    void load()
    {
        dialog.choose(largestArchive());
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
#endif

} // namespace

VELTRANE_BENCHMARK_MAIN()
