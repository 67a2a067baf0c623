// Extracting a 1 GiB entry from an archive on the same file system, beside baselines that copy
// the same bytes with std::filesystem::copy_file (a whole file of that size) and with a plain
// loop of copy_file_range (from the entry's offset), in the same run: the extraction on the
// calling thread, and as "Extract" runs it, on a thread of its own with the window's progress
// dialog driven by its reports:
//   QT_QPA_PLATFORM=offscreen bench_extract --benchmark_repetitions=5
// The archive is made in the build folder's file system (VELTRANE_BENCH_DIR overrides).
#include "arcwriter.h"
#include "benchmain.h"
#include "core/extract/extractor.h"
#include "core/extract/extractionjob.h"
#include "window/extractionprogress.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 EntrySize = qint64(1) << 30;

struct Fixture
{
    QTemporaryDir dir{benchFolderPattern(u"bench_extract"_s)};
    QString archive = dir.filePath(u"big.arc"_s);
    QString program = dir.filePath(u"program"_s);

    Fixture()
    {
        QDir().mkpath(program);
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark archive");
        ArcWriter writer;
        // One record, its data right behind it at offset 88.
        writer.record({"big.bin", 0, qint32(EntrySize), 0, 0, 88});
        file.write(writer.bytes());
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(i * 31 + (i >> 10));
        for (qint64 written = 0; written < EntrySize; written += block.size())
            file.write(block);
    }
};

// Between runs: the output goes, and its pages are written back outside the timed part, so
// that no run pays for the one before it.
void removeOutput(const QString &path)
{
    QFile::remove(path);
#ifdef Q_OS_UNIX
    ::sync();
#endif
}

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void BM_CopyFileBaseline(benchmark::State &state)
{
    const std::filesystem::path from = fixture().archive.toStdString();
    const std::filesystem::path to = (fixture().program + u"/copy.bin"_s).toStdString();
    for (auto _ : state) {
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        state.PauseTiming();
        removeOutput(fixture().program + u"/copy.bin"_s);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * EntrySize);
}
BENCHMARK(BM_CopyFileBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef Q_OS_LINUX
// What the kernel does when asked for the entry's range in one go, into a new file.
void BM_CopyFileRangeBaseline(benchmark::State &state)
{
    const QString target = fixture().program + u"/range.bin"_s;
    for (auto _ : state) {
        const int in = ::open(QFile::encodeName(fixture().archive).constData(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(QFile::encodeName(target).constData(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        off_t offset = 88;
        for (qint64 left = EntrySize; left > 0;) {
            const ssize_t copied = ::copy_file_range(in, &offset, out, nullptr, std::size_t(left), 0);
            if (copied <= 0) {
                state.SkipWithError("copy_file_range failed");
                break;
            }
            left -= copied;
        }
        ::close(in);
        ::close(out);
        state.PauseTiming();
        removeOutput(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * EntrySize);
}
BENCHMARK(BM_CopyFileRangeBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

const ExtractionPlaces &places()
{
    static const ExtractionPlaces places{.archivePath = fixture().archive,
                                         .outputFolder = fixture().program,
                                         .programFolder = fixture().program};
    return places;
}

const EntryTexts Entry{u"\\big.bin"_s, u"88"_s, QString::number(EntrySize)};

void BM_ExtractEntry(benchmark::State &state)
{
    for (auto _ : state) {
        const ExtractOutcome outcome = Extractor(places()).extract(Entry);
        if (const Failure *failure = std::get_if<Failure>(&outcome))
            state.SkipWithError(qPrintable(failureMessage(*failure)));
        state.PauseTiming();
        removeOutput(fixture().program + u"/big.bin"_s);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * EntrySize);
}
BENCHMARK(BM_ExtractEntry)
        ->Name("BM_ExtractEntry/without_progress")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

// As "Extract" runs it: the job's thread copies, the window's thread waits in its event loop
// and moves the progress dialog on, which shows after its half second.
void BM_ExtractEntryWithProgress(benchmark::State &state)
{
    QWidget window;
    for (auto _ : state) {
        const auto progress = ExtractionProgress::forEntry(&window, Entry.fileNameText,
                                                           std::chrono::milliseconds(500));
        ExtractionJob job(places(), {Entry});
        QEventLoop loop;
        QObject::connect(&job, &ExtractionJob::progressed, &job,
                         [&](int index, const QString &name, qint64 copied, qint64 size) {
                             progress->update(index, name, copied, size);
                         });
        ExtractionResult result;
        QObject::connect(&job, &ExtractionJob::finished, &loop, [&](const ExtractionResult &ended) {
            result = ended;
            loop.quit();
        });
        job.start();
        loop.exec();
        if (result.writtenCount != 1)
            state.SkipWithError("the entry could not be extracted");
        state.PauseTiming();
        removeOutput(fixture().program + u"/big.bin"_s);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * EntrySize);
}
BENCHMARK(BM_ExtractEntryWithProgress)
        ->Name("BM_ExtractEntry/with_progress")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();

} // namespace

VELTRANE_BENCHMARK_MAIN()
