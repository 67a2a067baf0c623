// Opening the preview of a 2 GiB entry (a sparse file) up to its first painted hex page, beside
// a baseline that opens the archive and reads 4 KiB at the entry's offset, in the same run; and
// how much the peak resident memory grows while the hex view scrolls from the first row to the
// last. Run with the offscreen platform:
//   QT_QPA_PLATFORM=offscreen bench_preview --benchmark_repetitions=20
//       --benchmark_enable_random_interleaving=true
// The same for the image tab: the time from "Preview" until the image tab has its result, read by
// the decoder helper, and the peak resident memory's growth meanwhile, of this process and of
// the helper's (their sum: the process tree's), beside the same entry decoded in this process as
// before the helper: for a small PNG and one of 1024 × 1024 pixels; 2 GiB entries that start
// with the headers whose readers read on to their end (tests/testimages.h); TGA files of
// 4096 × 4096 pixels (2.0 and 1.0, uncompressed, and RLE: 8192 × 4096 pixels in runs); DDS
// textures of 4096 × 4096 pixels in BC7 and BC1 (random blocks); and two bombs, a TIFF of
// 8192 × 8192 pixels in a few hundred KiB of Deflate and a progressive JPEG of 8192 × 8192
// pixels in 6000 scans of its three colours, which take the helper to its limits (a minute and
// more in this process):
//   QT_QPA_PLATFORM=offscreen bench_preview --benchmark_filter='Image(Result|InProcess)/10'
//       --benchmark_repetitions=20 --benchmark_enable_random_interleaving=true
//   QT_QPA_PLATFORM=offscreen bench_preview --benchmark_filter='Image(Result|InProcess)/(11|12)'
// The archives are made in the build folder's file system (VELTRANE_BENCH_DIR overrides).
#include "arcwriter.h"
#include "benchmain.h"
#include "core/platform/inputfile.h"
#include "processes.h"
#include "testimages.h"
#include "core/platform/paths.h"
#include "core/preview/boundedentrydevice.h"
#include "core/preview/entrydevice.h"
#include "decode/imagepreview.h"
#include "testservices.h"
#include "window/preview/hexview.h"
#include "window/preview/imagereading.h"
#include "window/preview/imageview.h"
#include "window/preview/previewwindow.h"

#include <QFile>
#include <QLabel>
#include <QImage>
#include <QScrollBar>
#include <QThreadPool>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>
#include <tuple>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 EntrySize = 0x7FFFFFFF;
constexpr qint64 EntryOffset = 88;

QTemporaryDir &benchDir()
{
    static QTemporaryDir dir(benchFolderPattern(u"bench_preview"_s));
    return dir;
}

const QString &archive()
{
    static const QString path = [] {
        const QString file = benchDir().filePath(u"big.arc"_s);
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
PreviewWindow *openPreview(benchmark::State &state, MessageBox &messages, QWidget &parent,
                           const QString &path = archive(), qint64 size = EntrySize,
                           const QString &name = u"\\big.bin"_s)
{
    auto entry = EntryDevice::openEntry(path, std::nullopt, QString::number(EntryOffset),
                                        QString::number(size));
    if (const Failure *failure = std::get_if<Failure>(&entry)) {
        state.SkipWithError(qPrintable(failureMessage(*failure)));
        return nullptr;
    }
    auto *window = new PreviewWindow(std::move(std::get<std::unique_ptr<EntryDevice>>(entry)),
                                     name, 0, builtDecoder(), messages, &parent);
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

// The text probe and the text view work on the window's thread: the time from "Preview" until
// the text view has painted, for 2 GiB entries that start with 1 MiB of text the view finds
// hard, beside the 4 KiB read.
const QString &textArchive(int kind)
{
    static const std::vector<QString> paths = [] {
        const std::vector<QByteArray> starts = {QByteArray(1 << 20, 'x'), QByteArray(1 << 20, '\n'),
                                                QByteArray("\xC3\xBC").repeated(1 << 19),
                                                QByteArray(1 << 20, '\r'),
                                                QByteArray("\xE2\x80\xA9").repeated(349525),
                                                QByteArray("\xE2\x80\xA8").repeated(349525)};
        std::vector<QString> made;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            made.push_back(benchDir().filePath(u"text%1.arc"_s.arg(i)));
            if (!writeSparseArchive(made.back(), "text", EntrySize, {{0, starts[i]}}))
                qFatal("cannot write the benchmark archive");
        }
        return made;
    }();
    return paths[std::size_t(kind)];
}

void BM_OpenTextPreview(benchmark::State &state)
{
    static const char *const names[] = {"one line",    "line feeds", "two-byte characters",
                                        "carriage returns", "U+2029",   "U+2028"};
    state.SetLabel(names[state.range(0)]);
    RecordingMessageBox messages;
    QWidget parent;
    for (auto _ : state) {
        PreviewWindow *window = openPreview(state, messages, parent, textArchive(int(state.range(0))));
        if (!window)
            break;
        auto *text = window->findChild<QWidget *>(u"textView"_s);
        if (!text) {
            state.SkipWithError("no text view");
            break;
        }
        PaintWatch watch;
        text->findChild<QWidget *>(u"qt_scrollarea_viewport"_s)->installEventFilter(&watch);
        while (watch.paints == 0)
            QCoreApplication::processEvents();

        state.PauseTiming();
        delete window;
        ImageReading::threads().waitForDone();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTextPreview)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef Q_OS_LINUX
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

// Row 0 is a PNG of 37 × 23 pixels, then the worst headers, each at the start of a 2 GiB
// entry, then the TGA files.
struct ImageEntry
{
    std::string name;
    QByteArray format;  // of Qt's reader it needs; empty for the tool's own
    QString path;
    qint64 size = 0;
    QString entryName = u"\\big.bin"_s;
};

const std::vector<ImageEntry> &imageEntries()
{
    static const std::vector<ImageEntry> entries = [] {
        std::vector<ImageEntry> made;
        QImage image(37, 23, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QByteArray png = encodedImage(image, "PNG");
        const QString small = benchDir().filePath(u"small.arc"_s);
        if (!ArcWriter().entry("small.png", png).writeTo(small))
            qFatal("cannot write the benchmark archive");
        made.push_back({"PNG 37x23", "png", small, png.size()});
        for (const ImageHeader &header : worstImageHeaders()) {
            const QString path = benchDir().filePath(header.name + u".arc"_s);
            if (!writeSparseArchive(path, "worst", EntrySize, {{0, header.bytes}}))
                qFatal("cannot write the benchmark archive");
            made.push_back({header.name.toStdString() + " + 2 GiB", header.format, path, EntrySize});
        }
        QImage colours(4096, 4096, QImage::Format_RGB32);
        for (int y = 0; y < colours.height(); ++y) {
            for (int x = 0; x < colours.width(); ++x)
                colours.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
        }
        QImage runs(8192, 4096, QImage::Format_RGB32);
        runs.fill(Qt::darkCyan);
        const struct
        {
            std::string name;
            QByteArray format;
            QByteArray bytes;
        } tgas[] = {
                {"TGA 2.0 4096x4096", {}, tgaFile(colours, TgaKind::TrueColour, false, true)},
                {"TGA 1.0 4096x4096", {}, tgaFile(colours, TgaKind::TrueColour, false, false)},
                {"TGA 1.0 RLE 8192x4096 in runs", {}, tgaFile(runs, TgaKind::TrueColour, true, false)},
        };
        for (const auto &tga : tgas) {
            const QString path = benchDir().filePath(QString::fromStdString(tga.name) + u".arc"_s);
            if (!ArcWriter().entry("image.tga", tga.bytes).writeTo(path))
                qFatal("cannot write the benchmark archive");
            made.push_back({tga.name, tga.format, path, tga.bytes.size(), u"\\image.tga"_s});
        }
        // Random blocks: every mode of BC7 (mode bit set in the first byte), every colour mode
        // of BC1.
        std::mt19937 random(30);
        for (const auto &[name, dxgiFormat, blockBytes] :
             {std::tuple("DDS BC7 4096x4096", 98u, 16), std::tuple("DDS BC1 4096x4096", 71u, 8)}) {
            QByteArray dds = ddsHeader(4096, 4096, 1, dxgiFormat);
            QByteArray blocks(qsizetype(1024) * 1024 * blockBytes, Qt::Uninitialized);
            for (qsizetype i = 0; i < blocks.size(); ++i)
                blocks[i] = char(random());
            for (qsizetype block = 0; blockBytes == 16 && block < blocks.size(); block += 16)
                blocks[block] = char(blocks[block] | 1 << ((block / 16) % 8));
            dds += blocks;
            const QString path = benchDir().filePath(QString::fromLatin1(name) + u".arc"_s);
            if (!ArcWriter().entry("image.dds", dds).writeTo(path))
                qFatal("cannot write the benchmark archive");
            made.push_back({name, {}, path, dds.size(), u"\\image.dds"_s});
        }
        const struct
        {
            std::string name;
            QByteArray format;
            QByteArray bytes;
            QString entryName;
        } others[] = {
                {"PNG 1024x1024", "png", encodedImage(colours.copy(0, 0, 1024, 1024), "PNG"),
                 u"\\image.png"_s},
                {"TIFF bomb, Deflate, 8192x8192 RGBA", "tiff", deflateTiffBomb(8192, 8192),
                 u"\\bomb.tif"_s},
                {"JPEG bomb, progressive, colour, 8192x8192, 6000 scans", "jpeg",
                 progressiveJpegBomb(8192, 8192, 3, 6000), u"\\bomb.jpg"_s},
        };
        for (const auto &other : others) {
            const QString path = benchDir().filePath(QString::fromStdString(other.name) + u".arc"_s);
            if (!ArcWriter().entry("image", other.bytes).writeTo(path))
                qFatal("cannot write the benchmark archive");
            made.push_back({other.name, other.format, path, other.bytes.size(), other.entryName});
        }
        return made;
    }();
    return entries;
}

// The peak resident memory of the decoder helper this process runs, in KiB: as last seen while
// it runs, or where it ends before it is seen, as the system counts the largest of this
// process's ended children, once that grows with it.
class DecoderPeak
{
public:
    DecoderPeak()
        : m_childrenBefore(largestChildKiB())
    {
    }
    void look()
    {
        if (m_helper <= 0) {
            const std::vector<qint64> helpers = decoderChildren();
            m_helper = helpers.empty() ? 0 : helpers.front();
        }
        if (m_helper > 0) {
            QFile status(u"/proc/%1/status"_s.arg(m_helper));
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : status.readAll().split('\n')) {
                    if (line.startsWith("VmHWM:"))
                        m_peakKiB = std::max(m_peakKiB, line.mid(6).trimmed().split(' ').first().toLongLong());
                }
            }
        }
    }
    qint64 peakKiB() const
    {
        const qint64 largest = largestChildKiB();
        return std::max(m_peakKiB, largest > m_childrenBefore ? largest : 0);
    }

private:
    static qint64 largestChildKiB()
    {
        rusage usage{};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        return usage.ru_maxrss;
    }

    qint64 m_childrenBefore;
    qint64 m_helper = 0;
    qint64 m_peakKiB = 0;
};

// From "Preview" until the image tab has its result, read by the decoder helper and handed to
// the window; the peak resident memory's growth meanwhile, of this process and of the helper's.
void BM_ImageResult(benchmark::State &state)
{
    const ImageEntry &entry = imageEntries()[std::size_t(state.range(0))];
    state.SetLabel(entry.name);
    if (!entry.format.isEmpty() && !readerIsHere(entry.format)) {
        state.SkipWithError("no reader for the format");
        return;
    }
    RecordingMessageBox messages;
    QWidget parent;
    qint64 growthKiB = 0;
    qint64 decoderKiB = 0;
    QString result;
    for (auto _ : state) {
        resetPeakResident();
        const qint64 before = statusKiB("VmRSS");
        DecoderPeak decoder;
        PreviewWindow *window =
                openPreview(state, messages, parent, entry.path, entry.size, entry.entryName);
        if (!window)
            break;
        do {
            QCoreApplication::processEvents();
            decoder.look();
        } while (!ImageReading::threads().waitForDone(1));
        QCoreApplication::processEvents();
        growthKiB = std::max(growthKiB, statusKiB("VmHWM") - before);
        decoderKiB = std::max(decoderKiB, decoder.peakKiB());

        state.PauseTiming();
        if (auto *line = window->findChild<QLabel *>(u"info"_s); line && window->findChild<ImageView *>())
            result = line->text();
        delete window;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["peak_growth_MiB"] = double(growthKiB) / 1024;
    state.counters["decoder_peak_MiB"] = double(decoderKiB) / 1024;
    state.counters["tree_peak_MiB"] = double(growthKiB + decoderKiB) / 1024;
    if (!messages.failures.empty())
        state.SkipWithError(qPrintable(failureMessage(messages.failures.front())));
    else if (!result.isEmpty())
        state.SetLabel(entry.name + ": " + result.toStdString());
}
BENCHMARK(BM_ImageResult)->DenseRange(0, 12)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The baseline: the same entry decoded in this process, as the preview's thread decoded it
// before the decoder helper, opened again and read by readImagePreview() within the read limit;
// the peak resident memory's growth meanwhile. Without the window's own views, which the
// result above counts.
void BM_ImageInProcess(benchmark::State &state)
{
    static const bool prepared = (prepareImageReaders(), true);
    Q_UNUSED(prepared)
    const ImageEntry &entry = imageEntries()[std::size_t(state.range(0))];
    state.SetLabel(entry.name);
    auto opened = EntryDevice::openEntry(entry.path, std::nullopt, QString::number(EntryOffset),
                                         QString::number(entry.size));
    if (const Failure *failure = std::get_if<Failure>(&opened)) {
        state.SkipWithError(qPrintable(failureMessage(*failure)));
        return;
    }
    const EntryDevice::Place place = std::get<std::unique_ptr<EntryDevice>>(opened)->place();
    qint64 growthKiB = 0;
    for (auto _ : state) {
        resetPeakResident();
        const qint64 before = statusKiB("VmRSS");
        auto again = EntryDevice::openAgain(place);
        BoundedEntryDevice device(std::move(std::get<std::unique_ptr<EntryDevice>>(again)),
                                  ImageReadLimit, {});
        const std::optional<ImagePreview> image = readImagePreview(device, entry.entryName);
        benchmark::DoNotOptimize(image);
        growthKiB = std::max(growthKiB, statusKiB("VmHWM") - before);
    }
    state.counters["peak_growth_MiB"] = double(growthKiB) / 1024;
}
BENCHMARK(BM_ImageInProcess)->DenseRange(0, 12)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
#endif

} // namespace

VELTRANE_BENCHMARK_MAIN()
