// A drag's files made ready for the drop target to copy (Linux), the largest drag the tool lists
// for a target (ListedDragLimit: 2048 entries, 128 MiB) among them: from the drag's start, the
// run's folder made, the entries extracted there by its handle and moved to the paths the list
// names; beside "Extract all" of the same entries into a folder, in the same run:
//   taskset -c 0,1 bench/bench_dragout --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true
// The run's folder is where the tool makes it ($XDG_RUNTIME_DIR, else the temporary folder);
// the archives and the other folder go below the current folder (VELTRANE_BENCH_DIR overrides).
#include "arcwriter.h"
#include "benchmain.h"
#include "core/archive/indexload.h"
#include "core/dragout/dragcontents.h"
#include "core/dragout/dragfolders.h"
#include "core/extract/extractentries.h"

#include <QDir>
#include <QTemporaryDir>

#include <map>

using namespace Qt::StringLiterals;

namespace {

QTemporaryDir &benchDir()
{
    static QTemporaryDir dir(benchFolderPattern(u"bench_dragout"_s));
    return dir;
}

struct Drag
{
    ExtractionPlaces places;
    DragContents contents;
};

// A drag of count entries of size bytes each, from a folder of the archive, spread over 32
// folders in it.
const Drag &dragOf(int count, qint64 size)
{
    static std::map<std::pair<int, qint64>, Drag> made;
    Drag &drag = made[{count, size}];
    if (!drag.contents.entries.empty())
        return drag;
    ArcWriter writer;
    for (int i = 0; i < count; ++i) {
        writer.entry("gfx\\d" + QByteArray::number(i % 32) + "\\file" + QByteArray::number(i) + ".bin",
                     QByteArray(size, char('a' + i % 26)));
    }
    const QString path = benchDir().filePath(u"%1x%2.arc"_s.arg(count).arg(size));
    if (!writer.writeTo(path))
        qFatal("cannot write the benchmark archive");
    EntryTable table;
    const LoadResult load = loadIndex(path, table);
    std::vector<EntryTexts> entries;
    for (int entry = 0; entry < load.entries.count(); ++entry) {
        const DetailTexts texts = load.entries.texts(entry);
        entries.push_back({texts[FileNameField], texts[OffsetField], texts[SizeField]});
    }
    drag.places = {.archivePath = path,
                   .listedArchive = load.archive,
                   .outputFolder = QString(),
                   .programFolder = benchDir().filePath(u"program"_s)};
    drag.contents = dragContents(entries, load.archive->size);
    return drag;
}

void BM_ListedDrag(benchmark::State &state)
{
    const Drag &drag = dragOf(int(state.range(0)), state.range(1));
    for (auto _ : state) {
        DragFolders folders;
        const auto made = folders.makeDrag();
        const auto &folder = std::get<DragFolders::Drag>(made);
        ExtractionPlaces places = drag.places;
        places.outputHandle = folder.extracting;
        const ExtractionResult result = extractEntries(places, drag.contents.entries);
        const auto delivered = folders.deliver(folder.number, drag.contents.topNames);
        if (result.writtenCount != int(drag.contents.entries.size())
            || !std::holds_alternative<QStringList>(delivered))
            state.SkipWithError("the drag's files were not made");
        state.PauseTiming();
        folders.discard(folder.number);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}

void BM_ExtractAllBeside(benchmark::State &state)
{
    const Drag &drag = dragOf(int(state.range(0)), state.range(1));
    const QString output = benchDir().filePath(u"output"_s);
    for (auto _ : state) {
        state.PauseTiming();
        QDir(output).removeRecursively();
        QDir().mkpath(output);
        state.ResumeTiming();
        ExtractionPlaces places = drag.places;
        places.outputFolder = output;
        const ExtractionResult result = extractEntries(places, drag.contents.entries);
        if (result.writtenCount != int(drag.contents.entries.size()))
            state.SkipWithError("the entries were not extracted");
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1));
}

} // namespace

BENCHMARK(BM_ListedDrag)->Args({2048, 4096})->Args({1, 128 << 20})->ArgNames({"entries", "size"})
        ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExtractAllBeside)->Args({2048, 4096})->Args({1, 128 << 20})->ArgNames({"entries", "size"})
        ->Unit(benchmark::kMillisecond)->UseRealTime();

VELTRANE_BENCHMARK_MAIN()
