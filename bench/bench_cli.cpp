// veltrane-cli as a script runs it, each command a process of its own, beside its peers in the
// same run (Linux): extract of 32767 entries of 4 KiB, with the default jobs and with --jobs 8,
// beside `bsdtar -xf` of a tar that holds the same files, on tmpfs (/dev/shm) and on the disk
// of the bench folder; list of the same
// archive beside `bsdtar -tf`; cat of a 1 GiB entry into a file beside the kernel's own copy of
// the same bytes (a copy_file_range loop in this process, which starts no program):
//   bench_cli --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// Archives and output go below the current folder (VELTRANE_BENCH_DIR overrides) and below
// /dev/shm; bsdtar comes with libarchive-tools (scripts/install-deps --test).
#include "arcwriter.h"
#include "benchmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int EntryCount = 32767;
constexpr qint64 EntrySize = 4096;
constexpr qint64 BigEntrySize = qint64(1) << 30;
constexpr long TmpfsMagic = 0x01021994;

const QString Cli = QFile::decodeName(VELTRANE_CLI);

enum Place { OnTmpfs, OnDisk };

// The folder of a run: below /dev/shm, or below the bench folder.
QTemporaryDir &folder(Place place)
{
    static QTemporaryDir tmpfs(u"/dev/shm/bench_cli-XXXXXX"_s);
    static QTemporaryDir disk(benchFolderPattern(u"bench_cli"_s));
    return place == OnTmpfs ? tmpfs : disk;
}

bool isTmpfs(const QString &path)
{
    struct statfs info {};
    return ::statfs(QFile::encodeName(path).constData(), &info) == 0 && info.f_type == TmpfsMagic;
}

// Runs program with arguments, its standard output into output (nothing by default); its
// exit status, -1 where it did not end by itself.
int run(const QString &program, const QStringList &arguments, const QString &output = u"/dev/null"_s)
{
    QProcess process;
    process.setStandardOutputFile(output);
    process.setStandardErrorFile(u"/dev/null"_s);
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

struct Small
{
    QString archive;
    QString tar;  // of the same files, as extract writes them
};

// The archive of small entries spread over three levels of folders, and the tar of its files.
const Small &small(Place place)
{
    static std::map<Place, Small> made;
    Small &files = made[place];
    if (!files.archive.isEmpty())
        return files;
    ArcWriter writer;
    for (int i = 0; i < EntryCount; ++i) {
        const QByteArray name = "data\\d" + QByteArray::number(i % 32) + "\\s"
                + QByteArray::number(i % 8) + "\\file" + QByteArray::number(i) + ".bin";
        writer.entry(name, QByteArray(EntrySize, char('a' + i % 26)));
    }
    files.archive = folder(place).filePath(u"small.arc"_s);
    files.tar = folder(place).filePath(u"small.tar"_s);
    const QString tree = folder(place).filePath(u"tree"_s);
    if (!writer.writeTo(files.archive) || run(Cli, {u"extract"_s, files.archive, u"-o"_s, tree}) != 0
        || run(u"bsdtar"_s, {u"-cf"_s, files.tar, u"-C"_s, tree, u"."_s}) != 0)
        qFatal("cannot write the benchmark's archive and tar");
    QDir(tree).removeRecursively();
    return files;
}

// An empty output folder, its pages written back outside the timed part.
QString emptyOutput(Place place)
{
    const QString output = folder(place).filePath(u"out"_s);
    QDir(output).removeRecursively();
    QDir().mkpath(output);
    ::sync();
    return output;
}

bool hasPeers(benchmark::State &state, Place place)
{
    if (QStandardPaths::findExecutable(u"bsdtar"_s).isEmpty()) {
        state.SkipWithError("bsdtar is missing: scripts/install-deps --test installs libarchive-tools");
        return false;
    }
    if (place == OnTmpfs && !isTmpfs(folder(place).path())) {
        state.SkipWithError("/dev/shm is no tmpfs here");
        return false;
    }
    return true;
}

void BM_CliExtract(benchmark::State &state)
{
    const Place place = Place(state.range(0));
    if (!hasPeers(state, place))
        return;
    const Small &files = small(place);
    QStringList jobs;
    if (state.range(1) > 0)
        jobs << u"--jobs"_s << QString::number(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        const QString output = emptyOutput(place);
        state.ResumeTiming();
        if (run(Cli, QStringList{u"extract"_s, files.archive, u"-o"_s, output} + jobs) != 0)
            state.SkipWithError("veltrane-cli extract failed");
    }
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

void BM_BsdtarExtract(benchmark::State &state)
{
    const Place place = Place(state.range(0));
    if (!hasPeers(state, place))
        return;
    const Small &files = small(place);
    for (auto _ : state) {
        state.PauseTiming();
        const QString output = emptyOutput(place);
        state.ResumeTiming();
        if (run(u"bsdtar"_s, {u"-xf"_s, files.tar, u"-C"_s, output}) != 0)
            state.SkipWithError("bsdtar -xf failed");
    }
    state.SetItemsProcessed(state.iterations() * EntryCount);
}

void BM_CliList(benchmark::State &state)
{
    if (!hasPeers(state, OnDisk))
        return;
    const Small &files = small(OnDisk);
    for (auto _ : state) {
        if (run(Cli, {u"list"_s, files.archive}) != 0)
            state.SkipWithError("veltrane-cli list failed");
    }
}

void BM_BsdtarList(benchmark::State &state)
{
    if (!hasPeers(state, OnDisk))
        return;
    const Small &files = small(OnDisk);
    for (auto _ : state) {
        if (run(u"bsdtar"_s, {u"-tf"_s, files.tar}) != 0)
            state.SkipWithError("bsdtar -tf failed");
    }
}

// One entry of 1 GiB, its data right behind its record at offset 88, all of it written.
const QString &bigArchive()
{
    static const QString path = [] {
        const QString archive = folder(OnDisk).filePath(u"big.arc"_s);
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(ArcWriter().record({"big.bin", 0, qint32(BigEntrySize), 0, 0, 88}).bytes()) != 88)
            qFatal("cannot write the benchmark archive");
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(i * 31 + (i >> 10));
        for (qint64 written = 0; written < BigEntrySize; written += block.size())
            file.write(block);
        return archive;
    }();
    return path;
}

// A new file for each run's copy, the last one's pages written back outside the timed part.
QString freshCopy()
{
    const QString copy = folder(OnDisk).filePath(u"copy.bin"_s);
    QFile::remove(copy);
    ::sync();
    return copy;
}

void BM_CliCat(benchmark::State &state)
{
    const QString archive = bigArchive();
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = freshCopy();
        state.ResumeTiming();
        if (run(Cli, {u"cat"_s, archive, u"big.bin"_s}, copy) != 0)
            state.SkipWithError("veltrane-cli cat failed");
    }
    state.SetBytesProcessed(state.iterations() * BigEntrySize);
}

void BM_KernelCopy(benchmark::State &state)
{
    const QString archive = bigArchive();
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = freshCopy();
        state.ResumeTiming();
        const int in = ::open(QFile::encodeName(archive).constData(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(QFile::encodeName(copy).constData(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        off_t at = 88;
        for (qint64 left = BigEntrySize; left > 0;) {
            const ssize_t put = ::copy_file_range(in, &at, out, nullptr, std::size_t(left), 0);
            if (put <= 0) {
                state.SkipWithError("copy_file_range failed");
                break;
            }
            left -= put;
        }
        ::close(in);
        ::close(out);
    }
    state.SetBytesProcessed(state.iterations() * BigEntrySize);
}

} // namespace

// jobs: as --jobs gives them; 0 for the default, as many as there are cores, at most 8.
BENCHMARK(BM_CliExtract)
        ->ArgNames({"disk", "jobs"})
        ->ArgsProduct({{OnTmpfs, OnDisk}, {0, 8}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
BENCHMARK(BM_BsdtarExtract)->ArgName("disk")->Arg(OnTmpfs)->Arg(OnDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BsdtarList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CliCat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_KernelCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
