// The load of the largest archive (32767 entries) into the real widgets, beside a baseline that
// only fills the same list with the same rows. Run with the offscreen platform:
//   QT_QPA_PLATFORM=offscreen bench_load --benchmark_repetitions=10
#include "arcwriter.h"
#include "benchmain.h"
#include "core/archive/indexload.h"
#include "window/entrylist.h"
#include "testservices.h"
#include "window/mainwindow.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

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

// The same rows the load produces, made outside the timed part.
const std::vector<ListRow> &largestRows()
{
    static const std::vector<ListRow> rows = [] {
        const QString path = largestArchive();
        EntryTable table;
        return loadIndex(path, table).rows;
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
};

void BM_FillListBaseline(benchmark::State &state)
{
    const std::vector<ListRow> &rows = largestRows();
    for (auto _ : state) {
        state.PauseTiming();
        // The tool's own list, filled the plain way: one row after another.
        auto list = std::make_unique<EntryList>();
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

// The load's own part, without widgets: reading, formatting and the entry table.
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

} // namespace

VELTRANE_BENCHMARK_MAIN()
