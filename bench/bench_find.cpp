// A keystroke in the find field over the largest archive (32767 entries): the list's filter
// through every name, for plain texts, wildcards, and patterns of many stars that a matcher
// that backtracks takes years for; the first keystroke, which reads the names, and "Names as…"
// under a text typed, which reads them again, with the names in Windows-1252 (a table of the
// tool's own) and in Shift-JIS (the system's converter, Qt's over ICU on Linux). Run with the
// offscreen platform:
//   QT_QPA_PLATFORM=offscreen bench_find --benchmark_repetitions=10
#include "arcwriter.h"
#include "benchmain.h"
#include "core/archive/entrylistmodel.h"
#include "core/archive/entrytable.h"
#include "core/archive/indexload.h"
#include "window/namefiltermodel.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int LargestCount = 32767;

// Long names, of 63 characters, most of them "a": the worst for patterns of "*a".
const QString &largestArchive()
{
    static QTemporaryDir dir(benchFolderPattern(u"bench_find"_s));
    static const QString path = [] {
        ArcWriter writer;
        for (int i = 0; i < LargestCount; ++i) {
            QByteArray name = "data\\level" + QByteArray::number(i % 40) + "\\texture_"
                    + QByteArray::number(i) + ".dds";
            name.prepend(QByteArray(63 - name.size(), 'a'));
            writer.record({name, 0, 4096, 0, 0, 0x100000 + i * 4096});
        }
        const QString file = dir.filePath(u"largest.arc"_s);
        if (!writer.writeTo(file))
            qFatal("cannot write the benchmark archive");
        return file;
    }();
    return path;
}

// A keystroke once the names are read (the first find of a load reads them, firstKeystroke).
void filterTheList(benchmark::State &state, const QString &typed)
{
    EntryTable table;
    EntryListModel entries;
    entries.setEntries(loadIndex(largestArchive(), table).entries);
    NameFilterModel filter;
    filter.setSourceModel(&entries);
    filter.setPattern(u"x"_s);
    int shown = 0;
    for (auto _ : state) {
        filter.setPattern(typed);
        shown = filter.rowCount();
        state.PauseTiming();
        filter.setPattern(QString());
        state.ResumeTiming();
    }
    state.counters["shown"] = shown;
}

// The first keystroke after a load, which reads the names of all the entries, in the code page
// of the argument.
void firstKeystroke(benchmark::State &state)
{
    EntryTable table;
    const EntryRecords records =
            loadIndex(largestArchive(), table, unsigned(state.range(0))).entries;
    EntryListModel entries;
    NameFilterModel filter;
    filter.setSourceModel(&entries);
    for (auto _ : state) {
        state.PauseTiming();
        filter.setPattern(QString());
        entries.setEntries(records);
        state.ResumeTiming();
        filter.setPattern(u"texture_1"_s);
        benchmark::DoNotOptimize(filter.rowCount());
    }
}

// "Names as…" the code page of the argument while the find field holds a text: the list's rows
// decoded again, and the filter through the names read again.
void namesDecodedAgain(benchmark::State &state)
{
    EntryTable table;
    const EntryRecords before = loadIndex(largestArchive(), table, 1252).entries;
    const EntryRecords after = before.withNamesCodePage(unsigned(state.range(0)));
    EntryListModel entries;
    entries.setEntries(before);
    NameFilterModel filter;
    filter.setSourceModel(&entries);
    filter.setPattern(u"texture_1"_s);
    for (auto _ : state) {
        entries.renameEntries(after);
        benchmark::DoNotOptimize(filter.rowCount());
        state.PauseTiming();
        entries.renameEntries(before);
        benchmark::DoNotOptimize(filter.rowCount());
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(firstKeystroke)->Arg(1252)->Arg(932)->Unit(benchmark::kMillisecond);
BENCHMARK(namesDecodedAgain)->Arg(1252)->Arg(932)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterTheList, plain_text, u"texture_1"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterTheList, extension, u"*.dds"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterTheList, four_stars, u"*a*a*a*c"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterTheList, ten_stars, u"*a*a*a*a*a*a*a*a*a*c"_s)
        ->Unit(benchmark::kMillisecond);

VELTRANE_BENCHMARK_MAIN();
