// "Extract all" through the window, beside two baselines in the same run (Linux): a plain
// serial loop that writes the same files (read the bytes, open, write and close each file,
// making its folders where missing), and `cp -r` of a tree that holds the same files, timed
// the same way:
//   QT_QPA_PLATFORM=offscreen bench_extractall --benchmark_repetitions=5
// On a machine with fewer cores free, as CI's: taskset -c 0,1 bench_extractall ...
// Archives and output go below the current folder (VELTRANE_BENCH_DIR overrides).
#include "arcwriter.h"
#include "benchmain.h"
#include "core/archive/indexload.h"
#include "testservices.h"
#include "window/mainwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Archive
{
    QString path;
    std::vector<ArcWriter::Record> records;
};

QTemporaryDir &benchDir()
{
    static QTemporaryDir dir(benchFolderPattern(u"bench_extractall"_s));
    return dir;
}

// count entries of size bytes each; small ones spread over three levels of folders.
const Archive &archive(int count, qint64 size)
{
    static std::map<std::pair<int, qint64>, Archive> made;
    Archive &archive = made[{count, size}];
    if (!archive.path.isEmpty())
        return archive;
    ArcWriter writer;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "data\\d" + QByteArray::number(i % 32) + "\\s"
                + QByteArray::number(i % 8) + "\\file" + QByteArray::number(i) + ".bin";
        writer.entry(name, QByteArray(size, char('a' + i % 26)));
    }
    archive.path = benchDir().filePath(u"%1x%2.arc"_s.arg(count).arg(size));
    if (!writer.writeTo(archive.path))
        qFatal("cannot write the benchmark archive");
    EntryTable table;
    const EntryRecords listed = loadIndex(archive.path, table).entries;
    for (int entry = 0; entry < listed.count(); ++entry) {
        const DetailTexts texts = listed.texts(entry);
        archive.records.push_back({texts[FileNameField].mid(1).toLatin1(), 0,
                                   texts[SizeField].toInt(), 0, 0, texts[OffsetField].toInt()});
    }
    return archive;
}

QString outputDir()
{
    return benchDir().filePath(u"program"_s);
}

void removeOutput()
{
    QDir(outputDir()).removeRecursively();
    QDir().mkpath(outputDir());
}

// Writes the archive's entries below root by a plain loop: each file opened, written and closed
// by its path, its folders made where the open finds them missing; false when it cannot.
bool writePlainly(const Archive &source, const QString &rootFolder)
{
    const std::string root = QFile::encodeName(rootFolder).toStdString();
    std::vector<char> buffer;
    const int in = ::open(QFile::encodeName(source.path).constData(), O_RDONLY | O_CLOEXEC);
    bool written = in >= 0;
    for (const ArcWriter::Record &record : source.records) {
        std::string name = record.name.toStdString();
        std::replace(name.begin(), name.end(), '\\', '/');
        const std::string target = root + '/' + name;
        buffer.resize(std::size_t(record.size));
        written = written && ::pread(in, buffer.data(), buffer.size(), record.offset) == ssize_t(buffer.size());
        int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out < 0 && errno == ENOENT) {
            std::filesystem::create_directories(std::filesystem::path(target).parent_path());
            out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        }
        written = written && out >= 0 && ::write(out, buffer.data(), buffer.size()) == ssize_t(buffer.size());
        ::close(out);
    }
    ::close(in);
    return written;
}

void BM_PlainLoopBaseline(benchmark::State &state)
{
    const Archive &source = archive(int(state.range(0)), state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        removeOutput();
        state.ResumeTiming();
        if (!writePlainly(source, outputDir()))
            state.SkipWithError("cannot write a file");
    }
}

// cp -r of a tree holding the same files, made once beforehand, into the output folder.
void BM_CopyTreeBaseline(benchmark::State &state)
{
    const Archive &source = archive(int(state.range(0)), state.range(1));
    const QString tree = benchDir().filePath(u"tree-%1x%2"_s.arg(state.range(0)).arg(state.range(1)));
    if (!QFileInfo::exists(tree) && !writePlainly(source, tree))
        state.SkipWithError("cannot write the tree to copy");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(outputDir()).removeRecursively();
        state.ResumeTiming();
        if (QProcess::execute(u"cp"_s, {u"-r"_s, tree, outputDir()}) != 0)
            state.SkipWithError("cp -r failed");
    }
}

void BM_ExtractAll(benchmark::State &state)
{
    const Archive &source = archive(int(state.range(0)), state.range(1));
    ScriptedArchiveChooser dialog;
    RecordingMessageBox messages;
    MainWindow window(WindowServices{dialog.service(), messages, outputDir()});
    dialog.choose(source.path);
    QPushButton *open = window.findChild<QPushButton *>(u"openButton"_s);
    open->click();
    QAction *extractAll = window.findChild<QAction *>(u"extractAllAction"_s);
    qint64 peakGrowth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        removeOutput();
        // Memory the heap holds from before would be taken again without growing.
        ::malloc_trim(0);
        resetPeakResident();
        const qint64 before = statusKiB("VmRSS");
        state.ResumeTiming();
        extractAll->trigger();
        // The copy runs on threads of its own; the window is ready again once it has ended.
        while (!open->isEnabled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        peakGrowth = std::max(peakGrowth, statusKiB("VmHWM") - before);
    }
    state.counters["peak_growth_KiB"] = double(peakGrowth);
    if (!messages.failures.empty())
        state.SkipWithError("an entry could not be extracted");
}

void Sizes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Args({32767, 4096})->Args({64, 16 << 20})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_PlainLoopBaseline)->Apply(Sizes);
BENCHMARK(BM_CopyTreeBaseline)->Apply(Sizes);
BENCHMARK(BM_ExtractAll)->Apply(Sizes);

} // namespace

VELTRANE_BENCHMARK_MAIN()
