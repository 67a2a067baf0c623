// Opening the preview of a 2 GiB entry (a sparse file) up to its first painted hex page, beside
// a baseline that opens the archive and reads 4 KiB at the entry's offset, in the same run; and
// how much the peak resident memory grows while the hex view scrolls from the first row to the
// last. Run with the offscreen platform:
//   QT_QPA_PLATFORM=offscreen bench_preview --benchmark_repetitions=20
//       --benchmark_enable_random_interleaving=true
// The archive is made in the build folder's file system (VELTRANE_BENCH_DIR overrides).
#include "arcwriter.h"
#include "benchmain.h"
#include "platform/inputfile.h"
#include "platform/paths.h"
#include "preview/entrydevice.h"
#include "testservices.h"
#include "window/preview/hexview.h"
#include "window/preview/previewwindow.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 EntrySize = 0x7FFFFFFF;
constexpr qint64 EntryOffset = 88;

const QString &archive()
{
    static QTemporaryDir dir(benchFolderPattern(u"bench_preview"_s));
    static const QString path = [] {
        const QString file = dir.filePath(u"big.arc"_s);
        if (!writeSparseArchive(file, "big.bin", EntrySize, {{EntrySize - 7, "the end"}}))
            qFatal("cannot write the benchmark archive");
        return file;
    }();
    return path;
}

// Counts the paints of the widgets it watches.
class PaintWatch final : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// A preview window as "Preview" opens it, shown; null, with the benchmark skipped, when the
// entry cannot be opened.
PreviewWindow *openPreview(benchmark::State &state, MessageBox &messages, QWidget &parent)
{
    auto entry = EntryDevice::openEntry(archive(), std::nullopt, QString::number(EntryOffset),
                                        QString::number(EntrySize));
    if (const Failure *failure = std::get_if<Failure>(&entry)) {
        state.SkipWithError(qPrintable(failureMessage(*failure)));
        return nullptr;
    }
    auto *window = new PreviewWindow(std::move(std::get<std::unique_ptr<EntryDevice>>(entry)),
                                     u"\\big.bin"_s, messages, &parent);
    window->show();
    return window;
}

void BM_Read4KiBBaseline(benchmark::State &state)
{
    std::vector<char> buffer(4096);
    for (auto _ : state) {
        InputFile file;
        std::size_t got = 0;
        if (file.open(fileSystemPath(archive())) || file.readAt(EntryOffset, buffer, got)
            || got != buffer.size())
            state.SkipWithError("cannot read the archive");
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_Read4KiBBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPreview(benchmark::State &state)
{
    RecordingMessageBox messages;
    QWidget parent;
    for (auto _ : state) {
        PreviewWindow *window = openPreview(state, messages, parent);
        if (!window)
            break;
        auto *hex = window->findChild<HexView *>();
        PaintWatch watch;
        hex->viewport()->installEventFilter(&watch);
        while (watch.paints == 0)
            QCoreApplication::processEvents();

        state.PauseTiming();
        hex->viewport()->removeEventFilter(&watch);
        delete window;
        state.ResumeTiming();
    }
    if (!messages.failures.empty())
        state.SkipWithError(qPrintable(failureMessage(messages.failures.front())));
}
BENCHMARK(BM_OpenPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef Q_OS_LINUX
// A field of /proc/self/status, in KiB.
qint64 statusKiB(const QByteArray &field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts a new peak of the resident memory at the present size.
void resetPeakResident()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Scrolls from the first row to the last, painting at range(0) positions evenly spread;
// reports the peak resident memory's growth over what the open preview took.
void BM_ScrollPeakMemory(benchmark::State &state)
{
    RecordingMessageBox messages;
    QWidget parent;
    PreviewWindow *window = openPreview(state, messages, parent);
    if (!window)
        return;
    auto *hex = window->findChild<HexView *>();
    QScrollBar *bar = hex->verticalScrollBar();
    PaintWatch watch;
    hex->viewport()->installEventFilter(&watch);
    while (watch.paints == 0)
        QCoreApplication::processEvents();
    const qint64 steps = state.range(0);

    qint64 growthKiB = 0;
    for (auto _ : state) {
        bar->setValue(0);
        hex->viewport()->repaint();
        watch.paints = 0;
        resetPeakResident();
        const qint64 before = statusKiB("VmRSS");
        for (qint64 i = 0; i <= steps; ++i) {
            bar->setValue(int(bar->maximum() * i / steps));
            hex->viewport()->repaint();
        }
        growthKiB = std::max(growthKiB, statusKiB("VmHWM") - before);
    }
    hex->viewport()->removeEventFilter(&watch);
    state.counters["paints"] = watch.paints;
    state.counters["last_row"] = double(hex->firstVisibleRow() + bar->pageStep() - 1);
    state.counters["peak_growth_KiB"] = double(growthKiB);
    if (!messages.failures.empty())
        state.SkipWithError(qPrintable(failureMessage(messages.failures.front())));
    delete window;
}
BENCHMARK(BM_ScrollPeakMemory)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
#endif

} // namespace

VELTRANE_BENCHMARK_MAIN()
