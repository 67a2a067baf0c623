/*
 * Tests the window that shows an archive entry as hex, text, image or sound, by driving the main
 * window as a user would. Before a test, init() builds a new WindowFixture and a test archive; the
 * test selects a row, triggers the preview action and looks up the views, choosers and lines of
 * the window that opened. Images are read on the thread pool of ImageReading, so preview() waits
 * for that pool and handles the queued events, while previewUnsettled() returns at once for tests
 * that watch the reading itself. Failures told to the user are counted in f->messages.
 */
#include "arcwriter.h"
#include "testimagerows.h"
#include "ondisk.h"
#include "processes.h"
#include "windowfixture.h"
#include "window/preview/gotooffsetdialog.h"
#include "window/preview/hexview.h"
#include "window/preview/imagereading.h"
#include "window/preview/imageview.h"
#include "window/preview/previewwindow.h"
#include "core/platform/systemerror.h"
#include "core/preview/hexrow.h"
#include "core/platform/ansitext.h"
#include "core/preview/textpreview.h"
#include "core/text/textencodings.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSemaphore>
#include <QScreen>
#include <QTabWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// The largest qint32, 2,147,483,647, one byte short of 2 GiB. An entry of this size has the
// offsets 0 to 0x7FFFFFFE and, at 16 bytes a row, fills 0x8000000 rows, the last of them with 15
// bytes.
constexpr qint32 TwoGiB = 0x7FFFFFFF;

// Rows of the test archive.
enum Row {
    // The values are row numbers in the entry list and follow the order of the entry() calls in
    // init(). An entry added there needs its name at the same place here, and the count that
    // init() checks has to grow with it.
    TextRow, PngRow, BmpRow, BinaryRow, EmptyRow, HugeBmpRow, LongTextRow, OneLineRow, TgaRow,
    Utf16TextRow, TransparentRow, LargePngRow, CubeRow, ShiftJisRow
};

// 日本語のテキスト, "Japanese text", in Shift-JIS.
const QByteArray ShiftJisText("\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67\n");

// An opaque image of 37 × 23 pixels, no two columns alike.
QImage testImage()
{
    // Red is 6x and green 11y, at most 216 and 242, so neither overflows its byte and no two
    // pixels are alike. A shifted, mirrored or cut image would differ, and a colour follows from
    // its position: x 5, y 3 gives 30, 33, 128.
    QImage image(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 11, 128));
    }
    return image;
}

// The headers of a 24-bit BMP of 10000 × 10000 pixels, 286 MiB of them, and no pixels.
QByteArray hugeBmpHeader()
{
    // A file header of 14 bytes and an image header of 40 put the pixels at offset 54. A row takes
    // 30,000 bytes, a multiple of 4, so the size needs no padding: 54 + 300,000,000 bytes.
    QByteArray bytes("BM");
    // Writes the value in little-endian order and in as many bytes as its type has. The casts at
    // the calls therefore set the widths of the header's fields, and a changed cast would shift
    // all the fields after it.
    auto append = [&bytes](auto value) {
        char little[sizeof value];
        qToLittleEndian(value, little);
        bytes.append(little, sizeof value);
    };
    append(quint32(54 + 3 * 10000 * 10000u));
    append(quint32(0));
    append(quint32(54));
    append(quint32(40));
    append(qint32(10000));
    append(qint32(10000));
    append(quint16(1));
    append(quint16(24));
    for (int i = 0; i < 6; ++i)
        append(quint32(0));
    return bytes;
}

// Just over 1 MiB of short lines.
const QByteArray LongText =
        QByteArray("The quick brown fox jumps over the lazy dog.\n").repeated(TextShownBytes / 45 + 1);

// The colour of a face's level in cubeMap().
QRgb cubeColour(int face, int level)
{
    // With faces 0 to 5 and levels 0 to 3 the parts stay at or below 200, and each pair has its
    // own colour, so one pixel tells which face and level were read. Face 3 at level 2 is 120,
    // 120, 200.
    return qRgb(face * 40, level * 60, 200);
}

// A DDS cube map of 8 × 8 pixels with 4 mip levels, in R8G8B8A8_UNORM, each face's level all
// of cubeColour().
QByteArray cubeMap()
{
    // DDS stores a cube map face by face, each face with all its levels, so the face is the outer
    // loop. A face has 64 + 16 + 4 + 1 = 85 pixels or 340 bytes, and the six take 2040 bytes after
    // the header.
    QByteArray bytes = ddsHeader(8, 8, 4, 28, true);
    for (int face = 0; face < 6; ++face) {
        for (int level = 0; level < 4; ++level) {
            const QRgb colour = cubeColour(face, level);
            // Spelled out byte by byte, since the format wants red first, while a QRgb copied from
            // memory on a little-endian machine would begin with blue.
            const char pixel[4] = {char(qRed(colour)), char(qGreen(colour)), char(qBlue(colour)), char(255)};
            for (int i = 0; i < (8 >> level) * (8 >> level); ++i)
                bytes.append(pixel, 4);
        }
    }
    return bytes;
}

// Whether an image is still being read for a preview, or waits to be.
bool imageJobsBusy()
{
    // A wait of 0 ms does not block: it returns true if the pool has finished all its jobs and
    // false if one still runs or is queued.
    return !ImageReading::threads().waitForDone(0);
}

// Until the images being read are read and handed to their windows.
void settleImages()
{
    // The order matters: the jobs end on threads of the pool, and what they hand over is queued
    // for this thread. Events handled before the wait could miss the last result.
    ImageReading::threads().waitForDone();
    QCoreApplication::processEvents();
}

// Keeps the pool's only thread busy until it goes: image jobs started meanwhile wait.
class HeldPool
{
public:
    HeldPool()
        : m_threads(ImageReading::threads().maxThreadCount())
    {
        // Jobs of earlier previews must be done before the pool is cut to one thread, so that the
        // holding job gets this thread at once and nothing else is ahead of it.
        settleImages();
        ImageReading::threads().setMaxThreadCount(1);
        // m_held starts with nothing to acquire, so this job blocks, and keeps the thread, until
        // the destructor releases it.
        ImageReading::threads().start([this] { m_held.acquire(); });
    }
    ~HeldPool()
    {
        // The release has to come first, as settleImages() also waits for the holding job and
        // would otherwise never return. The image jobs that waited then run one after another and
        // reach their windows before the old number of threads is restored.
        m_held.release();
        settleImages();
        ImageReading::threads().setMaxThreadCount(m_threads);
    }
    // The running job points to this very object and its semaphore. A copy would hold no thread,
    // yet would set the thread count a second time when it goes.
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

private:
    // The pool's thread count from before, put back at the end. The pool is shared by all the
    // tests, so a limit of 1 left behind would slow or change the later ones.
    int m_threads;
    QSemaphore m_held;
};

// A style that takes a single click on an item as its activation, as some systems do.
class ActivateOnSingleClick final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Item views ask the style for this hint to decide whether one click activates an item.
        // The other hints go to the base style, so the list otherwise looks and behaves as usual.
        if (hint == SH_ItemView_ActivateItemOnSingleClick)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// Lets a DecoderProgram be a column of test data, since addColumn() and QFETCH pass values through
// Qt's meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(DecoderProgram)

// The preview window, opened from the main window as a user opens it.
class tst_PreviewWindow final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test takes private slots as its tests. It runs init() and cleanup() around each test
    // function and, where there is data, around each of its rows, so no row sees windows or
    // archives of another. A slot whose name ends in _data fills the table for the slot named
    // without it.
    void init();
    void cleanup();

    void opensAWindowOfItsOwnAndWritesNothing();
    void formsThatFit_data();
    void formsThatFit();
    void imagesAreRecognisedWithTheirSize_data();
    void imagesAreRecognisedWithTheirSize();
    void tooLargeAnImageIsNotRead();
    void imageTabComesAfterHexAndText_data();
    void imageTabComesAfterHexAndText();
    void worstImagesLeaveTheWindowAnswering_data();
    void worstImagesLeaveTheWindowAnswering();
    void closedWhileTheImageIsReadGetsNothing();
    void decoderThatFailsIsToldOf_data();
    void decoderThatFailsIsToldOf();
    void soundDecoderThatCrashesIsToldOf();
    void decoderIsKilledAsItsWindowCloses();
    void decoderThatIsNotThereIsReported();
    void textViewSaysWhenItIsCut_data();
    void textViewSaysWhenItIsCut();
    void textEncodingIsGuessed_data();
    void textEncodingIsGuessed();
    void choosingAnEncodingDecodesTheTextAgain();
    void refusedWithExtractsMessagesOpensNothing_data();
    void refusedWithExtractsMessagesOpensNothing();

    void enterAndDoubleClickOpen_data();
    void enterAndDoubleClickOpen();
    void singleAndRightClicksOpenNothing();
    void keysClose_data();
    void keysClose();
    void sameEntryRaisesItsWindow();
    void placedBesideTheMainWindowWithinTheScreen();
    void severalOpenAndCloseWithTheMainWindow();
    void ctrlTabSwitchesTabs();

    void smallImagesOpenAtActualSizeAndZoom();
    void largeImagesOpenFittedAndShowActualSize();
    void transparencyShowsACheckerboard();
    void texturesOfferTheirLevelsAndFaces();

    void hexViewScrollsThrough2GiB();
    void hexBytesAreSelectedAndCopied_data();
    void hexBytesAreSelectedAndCopied();
    void largeSelectionIsNotCopied();
    void ctrlGGoesToAnOffset_data();
    void ctrlGGoesToAnOffset();
    void archiveThatShrinksIsReportedOnce();

private:
    PreviewWindow *preview(int row);
    PreviewWindow *previewUnsettled(int row);
    void openSparse(const QByteArray &start);
    QList<PreviewWindow *> previews() const;
    static QStringList tabTexts(const PreviewWindow *window);
    static QString info(const QWidget *tab);
    void open2GiB();
    // A window whose previews' images are decoded by decoder, over an archive of one entry.
    void openWithDecoder(const DecoderProgram &decoder, const QByteArray &name, const QByteArray &bytes);

    // Renewed for each test, and replaced in the middle of one by openWithDecoder(). Widgets and
    // paths obtained from the earlier fixture belong to that one and must not be used as if they
    // were the new one's.
    std::unique_ptr<WindowFixture> f;
};

void tst_PreviewWindow::init()
{
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->complete());
    f->window->show();
    // Tests that send keys or compare geometry need a main window that is really on the screen, so
    // the archive is opened only after it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));

    const QImage image = testImage();
    QImage clear(64, 64, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QImage large(2000, 1500, QImage::Format_RGB32);
    large.fill(Qt::darkGreen);
    // The tests count on these contents. data.bin repeats 00 01 02 03 over 400 bytes, so the byte
    // at offset n is n mod 4. notes.txt is given its length of 12, as it contains zero bytes: a
    // byte order mark of 2 and five characters of 2 bytes each.
    const ArcWriter writer = ArcWriter()
                                     .entry("docs\\readme.txt", "Hello, modders.\n")
                                     .entry("logo.png", encodedImage(image, "PNG"))
                                     .entry("logo.bmp", encodedImage(image, "BMP"))
                                     .entry("data.bin", QByteArray("\x00\x01\x02\x03", 4).repeated(100))
                                     .entry("empty.dat", QByteArray())
                                     .entry("huge.bmp", hugeBmpHeader())
                                     .entry("long.txt", LongText)
                                     .entry("one line.txt", QByteArray(5000, 'x'))
                                     .entry("wall.tga", tgaFile(image, TgaKind::TrueColour, true, false))
                                     .entry("notes.txt", QByteArray("\xFF\xFEN\0o\0t\0e\0\n\0", 12))
                                     .entry("clear.png", encodedImage(clear, "PNG"))
                                     .entry("large.png", encodedImage(large, "PNG"))
                                     .entry("sky.dds", cubeMap())
                                     .entry("japanese.txt", ShiftJisText);
    QVERIFY(writer.writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    // Guards the match between the list and Row: were an entry left out, later rows would silently
    // stand for other entries.
    QCOMPARE(f->entryList->count(), 14);
}

void tst_PreviewWindow::cleanup()
{
    f.reset();
}

// Shows row's entry and chooses "Preview"; the window it opened, or null, once its image, if
// any, is read.
PreviewWindow *tst_PreviewWindow::preview(int row)
{
    // The window may be null, when nothing or no new window opened. The pool is settled all the
    // same, so a test can go on from a quiet state.
    PreviewWindow *window = previewUnsettled(row);
    settleImages();
    return window;
}

// The same, while its image may still be read.
PreviewWindow *tst_PreviewWindow::previewUnsettled(int row)
{
    f->clickRow(row);
    // Counted after the click and before the action, so that the difference is the action's alone.
    // One more window means the last child is the new one. Null means that nothing opened, or that
    // the entry's window was open already and was only raised.
    const QList<PreviewWindow *> before = previews();
    f->previewAction->trigger();
    const QList<PreviewWindow *> after = previews();
    return after.size() == before.size() + 1 ? after.last() : nullptr;
}

// Opens an archive of one 2 GiB entry that starts with start and goes on with zeros.
void tst_PreviewWindow::openSparse(const QByteArray &start)
{
    // The start goes to offset 0 of the entry. A reader thus meets a believable header followed by
    // almost 2 GiB of zeros, which it could go on reading until a limit stops it.
    QVERIFY(writeSparseArchive(f->path(u"big.arc"_s), "big.bin", TwoGiB, {{0, start}}));
    f->open(f->path(u"big.arc"_s));
    QCOMPARE(f->entryList->count(), 1);
}

QList<PreviewWindow *> tst_PreviewWindow::previews() const
{
    // Previews are children of the main window, and only its direct children count. One that was
    // closed is still found here until Qt has deleted it.
    return f->window->findChildren<PreviewWindow *>(Qt::FindDirectChildrenOnly);
}

QStringList tst_PreviewWindow::tabTexts(const PreviewWindow *window)
{
    const auto *tabs = window->findChild<QTabWidget *>();
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

QString tst_PreviewWindow::info(const QWidget *tab)
{
    // Callers pass the page that holds a view, not the view, since the line is a sibling of the
    // view. Without such a label the text returned makes the comparison fail with a readable
    // message instead of a crash.
    const auto *label = tab->findChild<QLabel *>(u"info"_s);
    return label ? label->text() : u"<no line>"_s;
}

void tst_PreviewWindow::opensAWindowOfItsOwnAndWritesNothing()
{
    PreviewWindow *window = preview(TextRow);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->isWindow());
    QCOMPARE(window->windowModality(), Qt::NonModal);
    QCOMPARE(window->windowTitle(), u"docs\\readme.txt — game.arc"_s);
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(f->messages.failures.empty());
    // The main window goes on as before.
    QCOMPARE(f->fieldTexts()[0], u"\\docs\\readme.txt"_s);
    QCOMPARE(f->entryList->selectedRow(), int(TextRow));

    // Opens the next 11 entries as well, among them the empty one and the image that is too large.
    // With the text entry still open, the folder must afterwards hold the archive alone, so no
    // preview left a file beside it.
    for (int row = PngRow; row <= LargePngRow; ++row)
        QVERIFY(preview(row));
    QVERIFY(f->messages.failures.empty());
    QCOMPARE(dirListing(f->dir.path()), QStringList{u"game.arc"_s});
}

void tst_PreviewWindow::formsThatFit_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("current");

    QTest::newRow("text: starts on the text") << int(TextRow) << QStringList{u"Hex"_s, u"Text"_s} << u"Text"_s;
    QTest::newRow("PNG: starts on the image")
            << int(PngRow) << QStringList{u"Hex"_s, u"Image"_s} << u"Image"_s;
    QTest::newRow("binary: hex only") << int(BinaryRow) << QStringList{u"Hex"_s} << u"Hex"_s;
    QTest::newRow("empty: hex only") << int(EmptyRow) << QStringList{u"Hex"_s} << u"Hex"_s;
}

void tst_PreviewWindow::formsThatFit()
{
    QFETCH(int, row);
    QFETCH(QStringList, tabs);
    QFETCH(QString, current);

    PreviewWindow *window = preview(row);
    QVERIFY(window);
    QCOMPARE(tabTexts(window), tabs);
    const auto *tabWidget = window->findChild<QTabWidget *>();
    QCOMPARE(tabWidget->tabText(tabWidget->currentIndex()), current);
    // The window system activates a window some time after it is shown, and before that there may
    // be no focus widget to check.
    QTRY_VERIFY(window->isActiveWindow());
    const QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    // The focus may be on the tab's page itself or on a view inside it; either way the keys reach
    // what the user sees.
    QVERIFY(focused == tabWidget->currentWidget() || tabWidget->currentWidget()->isAncestorOf(focused));

    // Each view is announced by its name.
    const QHash<QString, QString> views = {{u"Hex"_s, u"hexView"_s},
                                          {u"Text"_s, u"textView"_s},
                                          {u"Image"_s, u"imageView"_s}};
    // The object name finds the view, and the accessible name is what a screen reader says, for
    // example "Hex view" for the tab "Hex".
    for (const QString &tab : tabs) {
        auto *view = window->findChild<QWidget *>(views[tab]);
        QVERIFY(view);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), tab + u" view"_s);
    }
}

void tst_PreviewWindow::imagesAreRecognisedWithTheirSize_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("line");
    QTest::newRow("PNG") << int(PngRow) << u"37 × 23 pixels, 24 bits a pixel, no alpha, Deflate, PNG"_s;
    QTest::newRow("BMP") << int(BmpRow) << u"37 × 23 pixels, 24 bits a pixel, no alpha, BMP"_s;
    // A TGA of version 1.0 has no signature to recognise it by, so this row depends on the entry
    // being called wall.tga.
    QTest::newRow("TGA 1.0, RLE: by its name")
            << int(TgaRow) << u"37 × 23 pixels, 24 bits a pixel, no alpha, RLE, TGA true colour"_s;
}

void tst_PreviewWindow::imagesAreRecognisedWithTheirSize()
{
    QFETCH(int, row);
    QFETCH(QString, line);

    PreviewWindow *window = preview(row);
    QVERIFY(window);
    const auto *view = window->findChild<ImageView *>();
    QVERIFY(view);
    // Images in different formats never compare equal, so the decoded one is brought to the format
    // of testImage() first. After that, each pixel has to match.
    QCOMPARE(view->image().convertToFormat(QImage::Format_RGB32), testImage());
    QCOMPARE(info(view->parentWidget()), line);
}

void tst_PreviewWindow::tooLargeAnImageIsNotRead()
{
    PreviewWindow *window = preview(HugeBmpRow);
    QVERIFY(window);
    // The header is enough to recognise the image, so the tab is there and its line gives the
    // size. The pixels would take 3 × 10000 × 10000 bytes, about 286 MiB, and the view therefore
    // stays empty.
    QCOMPARE(tabTexts(window), (QStringList{u"Hex"_s, u"Image"_s}));
    const auto *view = window->findChild<ImageView *>();
    QVERIFY(view);
    QVERIFY(view->image().isNull());
    QCOMPARE(info(view->parentWidget()),
             u"10000 × 10000 pixels, BMP. The image is too large to show: its pixels would take "
             u"more than 256 MiB."_s);
}

void tst_PreviewWindow::imageTabComesAfterHexAndText_data()
{
    QTest::addColumn<bool>("tabChosenBefore");
    QTest::addColumn<QString>("current");
    QTest::newRow("nothing chosen: the image becomes current") << false << u"Image"_s;
    // Ctrl+Tab, pressed while the image still waits, goes from the text round to the hex view. The
    // image tab that arrives later must not take the user away from there.
    QTest::newRow("a tab chosen before: it stays") << true << u"Hex"_s;
}

void tst_PreviewWindow::imageTabComesAfterHexAndText()
{
    QFETCH(bool, tabChosenBefore);
    QFETCH(QString, current);
    if (!readerIsHere("xpm"))
        QSKIP("no XPM reader here");

    // XPM is text as well as an image.
    const QByteArray xpm = encodedImage(testImage(), "XPM");
    QVERIFY(ArcWriter().entry("logo.xpm", xpm).writeTo(f->path(u"xpm.arc"_s)));
    f->open(f->path(u"xpm.arc"_s));
    PreviewWindow *window = nullptr;
    {
        // While this object lives, the image job cannot start, so the window can be examined in
        // the state before its image tab exists. The end of the block lets the job run and waits
        // for its result.
        HeldPool held;
        window = previewUnsettled(0);
        QVERIFY(window);
        QCOMPARE(tabTexts(window), (QStringList{u"Hex"_s, u"Text"_s}));
        auto *tabs = window->findChild<QTabWidget *>();
        QCOMPARE(tabs->tabText(tabs->currentIndex()), u"Text"_s);
        // The key below is sent to the window and goes to the widget with the focus, so the window
        // has to be active first.
        QTRY_VERIFY(window->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), window->findChild<QPlainTextEdit *>());
        if (tabChosenBefore)
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
    }
    // The image tab has now been added behind the other two, and the checks below hold for both
    // rows of data.
    QCOMPARE(tabTexts(window), (QStringList{u"Hex"_s, u"Text"_s, u"Image"_s}));
    auto *tabs = window->findChild<QTabWidget *>();
    QCOMPARE(tabs->tabText(tabs->currentIndex()), current);
    const QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QVERIFY(tabs->currentWidget()->isAncestorOf(focused));
    const auto *view = window->findChild<ImageView *>();
    QCOMPARE(view->image().convertToFormat(QImage::Format_RGB32), testImage());
    QCOMPARE(info(view->parentWidget()), u"37 × 23 pixels, 24 bits a pixel, no alpha, XPM"_s);
}

// While the worst inputs are read, up to the read limit or the decoder's memory limit, the
// window goes on answering.
void tst_PreviewWindow::worstImagesLeaveTheWindowAnswering_data()
{
    // Provides the columns header, format and keepsWhatItReads, which the test fetches by these
    // names.
    addWorstImageHeaderRows();
}

void tst_PreviewWindow::worstImagesLeaveTheWindowAnswering()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, format);
    QFETCH(bool, keepsWhatItReads);
    if (!readerIsHere(format))
        QSKIP("no reader for the format here");

    openSparse(header);
    // The loop below takes any job in the pool for this preview's, so the pool has to be empty
    // before the window opens.
    settleImages();
    PreviewWindow *window = previewUnsettled(0);
    QVERIFY(window);
    int answeredWhileReading = 0;
    while (imageJobsBusy()) {
        bool answered = false;
        // The call is queued to the window's thread and runs only if that thread gets back to its
        // event loop. If reading or decoding blocked it, the flag would still be false after 100
        // ms.
        QMetaObject::invokeMethod(window, [&answered] { answered = true; }, Qt::QueuedConnection);
        QVERIFY2(QTest::qWaitFor([&answered] { return answered; }, 100),
                 "the window did not answer within 100 ms");
        ++answeredWhileReading;
    }
    // Without one answer during the reading the loop would have proved nothing, as when the image
    // was finished before the first look.
    QVERIFY(answeredWhileReading > 0);
    // The loop ends when the pool is done, which can be just before the window has received the
    // result. This delivers it.
    QCoreApplication::processEvents();

    QCOMPARE(tabTexts(window).last(), u"Image"_s);
    const auto *view = window->findChild<ImageView *>();
    QVERIFY(view->image().isNull());
    // Which limit is met first depends on the format and the system. A decoder that keeps what it
    // reads runs into its memory limit where the system can enforce one; in the other cases the
    // limit on the bytes read ends it. The line may begin with the image's size, so only its end
    // is compared.
    const QString limitMet = keepsWhatItReads && decoderMemoryLimitHolds()
            ? u"This image cannot be shown: decoding it takes more than 256 MiB of memory."_s
            : u"The image is larger than 256 MiB and is not shown."_s;
    QVERIFY2(info(view->parentWidget()).endsWith(limitMet), qPrintable(info(view->parentWidget())));
    QVERIFY(f->messages.failures.empty());
}

void tst_PreviewWindow::closedWhileTheImageIsReadGetsNothing()
{
    if (!readerIsHere("xpm"))
        QSKIP("no XPM reader here");
    const std::vector<ImageHeader> headers = worstImageHeaders();
    const auto xpm = std::find_if(headers.begin(), headers.end(),
                                  [](const ImageHeader &header) { return header.format == "xpm"; });
    QVERIFY(xpm != headers.end());
    // The worst XPM header, followed by zeros, keeps the reading going long enough for the window
    // to be closed in the middle of it.
    openSparse(xpm->bytes);
    settleImages();
    // A QPointer turns null when its object is destroyed, which shows here that closing the window
    // also deletes it.
    QPointer<PreviewWindow> window = previewUnsettled(0);
    QVERIFY(window);
    // Makes sure that the window is closed during the reading; with a finished job the test would
    // pass without testing anything.
    QVERIFY(imageJobsBusy());
    window->close();
    QTRY_VERIFY(window.isNull());
    QTRY_VERIFY(!imageJobsBusy());
    // A result that was queued for the closed window would be handled now. It must neither crash
    // the tool nor bring up a message.
    QCoreApplication::processEvents();
    QVERIFY(f->messages.failures.empty());
    QVERIFY(f->window->isVisible());
}

void tst_PreviewWindow::openWithDecoder(const DecoderProgram &decoder, const QByteArray &name,
                                        const QByteArray &bytes)
{
    // The new fixture is built before the assignment destroys the one from init(), so the archive
    // of 14 rows is gone afterwards and Row does not apply. The entry opened below is row 0.
    f = std::make_unique<WindowFixture>(QString(), decoder);
    f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
    QVERIFY(ArcWriter().entry(name, bytes).writeTo(f->path(u"decoded.arc"_s)));
    f->open(f->path(u"decoded.arc"_s));
    QCOMPARE(f->entryList->count(), 1);
}

// A decoder that crashes, meets a limit or answers what is no answer leaves the window with an
// image tab that says why, and the tool goes on.
void tst_PreviewWindow::decoderThatFailsIsToldOf_data()
{
    QTest::addColumn<DecoderProgram>("decoder");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");

    // The rows that use standIn run the same program on the same bytes and differ only in the
    // entry's name, so it is the name that selects the way to fail. Renaming such an entry changes
    // what is tested.
    const DecoderProgram standIn{QStringLiteral(DECODER_STAND_IN), DecoderLimits()};
    const QByteArray png = encodedImage(testImage(), "PNG");
    QTest::newRow("it crashes")
            << standIn << QByteArray("crash.png") << png
            << u"37 × 23 pixels, PNG. This image cannot be shown: the decoder crashed on it; the file "
               u"may be damaged."_s;
    if (decoderMemoryLimitHolds()) {
        // 4096 × 4096 pixels of 4 bytes take 64 MiB, twice the 32 MiB allowed in this row, while
        // the 20 seconds leave the time limit out of play. The row is left out where the memory
        // limit cannot be enforced.
        QImage large(4096, 4096, QImage::Format_RGB32);
        large.fill(Qt::darkGreen);
        QTest::newRow("it meets its memory limit")
                << builtDecoder({32 << 20, 20}) << QByteArray("large.png") << encodedImage(large, "PNG")
                << u"4096 × 4096 pixels, PNG. This image cannot be shown: decoding it takes more than "
                   u"32 MiB of memory."_s;
    }
    if (decoderTimeLimitHolds()) {
        // Here the time limit of 2 seconds is the one to be met: 2048 × 2048 pixels of 4 bytes are
        // 16 MiB, far below 256 MiB, but the many passes over the picture take long to decode.
        QTest::newRow("it meets its time limit")
                << builtDecoder({256 << 20, 2}) << QByteArray("slow.jpg")
                << progressiveJpegBomb(2048, 2048, 1, 8000)
                << u"2048 × 2048 pixels, JPG. This image cannot be shown: decoding it takes longer "
                   u"than 2 seconds."_s;
    }
    QTest::newRow("it ends without an answer")
            << standIn << QByteArray("silent.png") << png
            << u"This image cannot be shown: the decoder ended without an answer (status 0)."_s;
    QTest::newRow("it answers what is no answer")
            << standIn << QByteArray("garbage.png") << png
            << u"This image cannot be shown: the decoder's answer could not be read."_s;
    // An image beyond what the tool accepts counts as an answer that cannot be read, so the line
    // is the same as for garbage.
    QTest::newRow("it answers an image larger than the tool takes")
            << standIn << QByteArray("huge.png") << png
            << u"This image cannot be shown: the decoder's answer could not be read."_s;
    QTest::newRow("it cannot limit itself")
            << standIn << QByteArray("unconfined.png") << png
            << u"This image cannot be shown: the decoder cannot put its limits on itself on this "
               u"system."_s;
}

void tst_PreviewWindow::decoderThatFailsIsToldOf()
{
    QFETCH(DecoderProgram, decoder);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);

    openWithDecoder(decoder, name, bytes);
    PreviewWindow *window = preview(0);
    QVERIFY(window);
    // The tab has to be there even though there is no picture, since its line is where the user
    // learns the reason.
    QCOMPARE(tabTexts(window).last(), u"Image"_s);
    const auto *view = window->findChild<ImageView *>();
    QVERIFY(view->image().isNull());
    QCOMPARE(info(view->parentWidget()), line);
    QVERIFY(f->messages.failures.empty());
    // The tool goes on.
    QVERIFY(f->window->isVisible());
    QVERIFY(window->isVisible());
}

// Sounds are decoded by a helper of their own, whose failures the audio tab tells.
void tst_PreviewWindow::soundDecoderThatCrashesIsToldOf()
{
    // The entry is only the 12 bytes that mark a WAV, with their length given because of the
    // zeros. They say nothing of sample rate or channels, so the format in the expected line comes
    // from the decoder, before it crashes.
    openWithDecoder({QStringLiteral(DECODER_STAND_IN), DecoderLimits()}, "crash.wav",
                    QByteArray("RIFF\0\0\0\0WAVE", 12));
    PreviewWindow *window = preview(0);
    QVERIFY(window);
    // preview() waits for image jobs only. The sound tab and its line can come later and are
    // therefore waited for.
    QTRY_COMPARE(tabTexts(window), (QStringList{u"Hex"_s, u"Audio"_s}));
    const auto *view = window->findChild<QWidget *>(u"audioView"_s);
    QVERIFY(view);
    QTRY_COMPARE(info(view->parentWidget()),
                 u"WAV, 16-bit PCM, 22,050 Hz, mono. This sound cannot be played: the decoder "
                 u"crashed on it; the file may be damaged."_s);
    QVERIFY(f->messages.failures.empty());
}

void tst_PreviewWindow::decoderIsKilledAsItsWindowCloses()
{
    // Seconds of decoding.
    openWithDecoder(builtDecoder(), "slow.jpg", progressiveJpegBomb(2048, 2048, 1, 20000));
    // preview() would wait here until the image is decoded, and there would be no decoder left to
    // kill.
    QPointer<PreviewWindow> window = previewUnsettled(0);
    QVERIFY(window);
    // Once it has recognised the image, it decodes the pixels.
    QTRY_VERIFY(window->findChild<ImageView *>());
    // The sound's helper ends once it has found no sound in the entry; the image's decodes on.
    QTRY_COMPARE(decoderChildren().size(), 1u);
    const std::vector<qint64> helpers = decoderChildren();
    QCOMPARE(helpers.size(), 1u);
    // The process has to be running before the close, or its absence afterwards would say nothing.
    QVERIFY(processRuns(helpers.front()));
    window->close();
    // The decoding would go on for seconds, so a decoder gone within 100 ms was ended by the
    // closing and did not finish by itself.
    QVERIFY2(QTest::qWaitFor([&] { return !processRuns(helpers.front()); }, 100),
             "the decoder still ran 100 ms after its window closed");
    // With its decoder gone, the job in the pool has nothing more to wait for and must end too,
    // rather than keep a thread busy.
    QTRY_VERIFY(!imageJobsBusy());
    QTRY_VERIFY(window.isNull());
    QVERIFY(f->messages.failures.empty());
}

void tst_PreviewWindow::decoderThatIsNotThereIsReported()
{
    // In a folder that goes with the fixture before.
    const QString missing = f->path(u"veltrane-decoder"_s);
    // The path was taken from the fixture that this call replaces, and no program was ever put
    // there. Starting the decoder therefore fails with "not found".
    openWithDecoder({missing, DecoderLimits()}, "logo.png", encodedImage(testImage(), "PNG"));
    PreviewWindow *window = preview(0);
    QVERIFY(window);
    const auto *view = window->findChild<ImageView *>();
    QVERIFY(view);
    QCOMPARE(info(view->parentWidget()),
             u"This image cannot be shown: its decoder could not be started."_s);
    // Unlike a decoder that fails on an image, one that cannot be started is a fault of the
    // installation, so it is told in a message as well as in the image tab, and only once.
    QCOMPARE(f->messages.failures.size(), 1u);
    const Failure &failure = f->messages.failures.front();
    // The number is the system's own and differs between platforms, so it is compared by its kind.
    QCOMPARE(systemErrorKind({failure.number, std::system_category()}), SystemErrorKind::NotFound);
    QVERIFY2(failure.description.contains(QDir::toNativeSeparators(missing)),
             qPrintable(failure.description));
}

void tst_PreviewWindow::textViewSaysWhenItIsCut_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<qsizetype>("characters");
    QTest::addColumn<QString>("line");
    // "Hello, modders." and its line feed are 16 characters. The text is plain ASCII, so bytes and
    // characters are equal in number here and in the row that is cut.
    QTest::newRow("short: all of it") << int(TextRow) << qsizetype(16) << u"Decoded as UTF-8."_s;
    // LongText repeats a line of 45 bytes 23,302 times for a limit of 1 MiB, 1,048,590 bytes in
    // all and 14 more than are shown.
    QTest::newRow("over 1 MiB: cut")
            << int(LongTextRow) << qsizetype(TextShownBytes)
            << u"Decoded as UTF-8. Cut: only the first 1 MiB of the entry's %1 bytes is shown."_s
                       .arg(QLocale().toString(LongText.size()));
    // 5000 characters without a line feed exceed 4096 once, so a single break is put in and the
    // view holds 5001.
    QTest::newRow("a long line: broken")
            << int(OneLineRow) << qsizetype(5001)
            << u"Decoded as UTF-8. Lines longer than 4096 characters are broken."_s;
    // The 12 bytes give five characters, as the byte order mark selects the encoding and is not
    // shown as text.
    QTest::newRow("UTF-16 with its mark") << int(Utf16TextRow) << qsizetype(5)
                                          << u"Decoded as UTF-16 LE."_s;
}

void tst_PreviewWindow::textViewSaysWhenItIsCut()
{
    QFETCH(int, row);
    QFETCH(qsizetype, characters);
    QFETCH(QString, line);

    PreviewWindow *window = preview(row);
    QVERIFY(window);
    const auto *view = window->findChild<QPlainTextEdit *>();
    QVERIFY(view);
    QVERIFY(view->isReadOnly());
    QCOMPARE(view->toPlainText().size(), characters);
    QCOMPARE(info(view->parentWidget()), line);
}

// The chooser above the text offers every encoding and starts on the guess, which takes the
// names' code page after UTF-16 by its mark and UTF-8.
void tst_PreviewWindow::textEncodingIsGuessed_data()
{
    QTest::addColumn<unsigned>("namesCodePage");  // 0: the system's, as at the start
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("text");

    QTest::newRow("UTF-8") << 0u << int(TextRow) << u"UTF-8"_s << u"Hello, modders.\n"_s;
    // The mark FF FE comes before any guess, so the code page chosen for the names has no say.
    QTest::newRow("UTF-16 by its mark, whatever the names' code page")
            << 932u << int(Utf16TextRow) << u"UTF-16 LE"_s << u"Note\n"_s;
    // The bytes begin with 0x93, which cannot start a character in UTF-8, so that guess is ruled
    // out and the names' code page is taken.
    QTest::newRow("Shift-JIS where the names are")
            << 932u << int(ShiftJisRow) << u"Shift-JIS (932)"_s << u"日本語のテキスト\n"_s;
    // The same bytes are valid in this code page too, but each is a character of its own: 93 FA,
    // which is 日 in Shift-JIS, becomes “ú. The test expects this garbled text, since the guess
    // follows the setting and does not judge the result.
    QTest::newRow("Windows-1252 where the names are")
            << 1252u << int(ShiftJisRow) << u"Windows-1252"_s << u"“ú–{Œê‚ÌƒeƒLƒXƒg\n"_s;
}

void tst_PreviewWindow::textEncodingIsGuessed()
{
    QFETCH(unsigned, namesCodePage);
    QFETCH(int, row);
    QFETCH(QString, chosen);
    QFETCH(QString, text);
    // Chosen before the preview opens, as the encoding is guessed when a window is opened. With 0
    // the setting is left alone.
    if (namesCodePage != 0)
        f->window->findChild<QAction *>(u"namesAs%1"_s.arg(namesCodePage))->trigger();

    PreviewWindow *window = preview(row);
    QVERIFY(window);
    const auto *chooser = window->findChild<QComboBox *>(u"encodingChooser"_s);
    QVERIFY(chooser);
    QStringList items;
    for (int i = 0; i < chooser->count(); ++i)
        items << chooser->itemText(i);
    QStringList offered;
    // The chooser has to list the same encodings in the same order as textEncodings(), so one
    // added there is expected here without a change to the test.
    for (const unsigned codePage : textEncodings())
        offered << encodingName(codePage);
    QCOMPARE(items, offered);
    QCOMPARE(chooser->currentText(), chosen);
    const auto *view = window->findChild<QPlainTextEdit *>();
    QCOMPARE(view->toPlainText(), text);
    QCOMPARE(info(view->parentWidget()), u"Decoded as %1."_s.arg(chosen));
    // The label names the chooser.
    const QLabel *caption = nullptr;
    // A label is tied to its control by being its buddy. The & in its text makes Alt+E move the
    // focus to the chooser, and screen readers take the chooser's name from it.
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->buddy() == chooser)
            caption = label;
    }
    QVERIFY(caption);
    QCOMPARE(caption->text(), u"&Encoding:"_s);
}

// Chosen with the keys, as with the mouse: the text is decoded again, and the line tells where
// bytes are no character of the encoding.
void tst_PreviewWindow::choosingAnEncodingDecodesTheTextAgain()
{
    // With this setting the first guess is Windows-1252, so both encodings chosen below are a real
    // change.
    f->window->findChild<QAction *>(u"namesAs1252"_s)->trigger();
    PreviewWindow *window = preview(ShiftJisRow);
    QVERIFY(window);
    auto *chooser = window->findChild<QComboBox *>(u"encodingChooser"_s);
    const auto *view = window->findChild<QPlainTextEdit *>();
    QVERIFY(chooser && view);
    chooser->setFocus();

    // Home goes to the first encoding, UTF-8. Bytes that are no character there appear as U+FFFD,
    // and the line says so.
    QTest::keyClick(chooser, Qt::Key_Home);
    QCOMPARE(chooser->currentText(), u"UTF-8"_s);
    QVERIFY(view->toPlainText().contains(QChar::ReplacementCharacter));
    QCOMPARE(info(view->parentWidget()),
             u"Decoded as UTF-8, in which some of the bytes are no character."_s);

    // Steps down until the encoding is reached. The second condition ends the loop at the last
    // item, so an encoding that is not offered makes the check below fail instead of looping for
    // ever.
    while (chooser->currentText() != u"Shift-JIS (932)"_s && chooser->currentIndex() + 1 < chooser->count())
        QTest::keyClick(chooser, Qt::Key_Down);
    QCOMPARE(view->toPlainText(), u"日本語のテキスト\n"_s);
    QCOMPARE(info(view->parentWidget()), u"Decoded as Shift-JIS (932)."_s);

    // The next preview guesses again.
    QVERIFY(window->close());
    // The earlier window had to be closed first: had it stayed open, the same entry would only
    // have raised it, and preview() would have returned null. The choice made there does not carry
    // over.
    window = preview(ShiftJisRow);
    QVERIFY(window);
    QCOMPARE(window->findChild<QComboBox *>(u"encodingChooser"_s)->currentText(), u"Windows-1252"_s);
}

void tst_PreviewWindow::refusedWithExtractsMessagesOpensNothing_data()
{
    // An empty offset or size means that the field keeps what the selected row filled in.
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("number");
    QTest::newRow("range past the end") << QString() << u"99999999"_s << int(RangePastEnd);
    QTest::newRow("size not a number") << QString() << u"twelve"_s << int(FieldNotANumber);
    QTest::newRow("negative offset") << u"-1"_s << QString() << int(FieldNegative);
}

void tst_PreviewWindow::refusedWithExtractsMessagesOpensNothing()
{
    QFETCH(QString, offset);
    QFETCH(QString, size);
    QFETCH(int, number);

    f->clickRow(TextRow);
    if (!offset.isEmpty())
        f->detailFields[OffsetField]->setFieldText(offset);
    if (!size.isEmpty())
        f->detailFields[SizeField]->setFieldText(size);
    f->previewAction->trigger();
    QVERIFY(previews().isEmpty());
    QCOMPARE(f->messages.failures.size(), 1u);
    QCOMPARE(f->messages.failures[0].number, number);

    // Extract says the same.
    QVERIFY(f->run(f->extractAction));
    // The first failure came from the preview and the second from extracting with the same fields.
    // Their whole messages are compared, so both actions have to check the range alike.
    QCOMPARE(f->messages.failures.size(), 2u);
    QCOMPARE(failureMessage(f->messages.failures[1]), failureMessage(f->messages.failures[0]));
}

void tst_PreviewWindow::enterAndDoubleClickOpen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Return") << u"Return"_s;
    QTest::newRow("Enter on the keypad") << u"Enter"_s;
    QTest::newRow("double click") << u"double click"_s;
}

void tst_PreviewWindow::enterAndDoubleClickOpen()
{
    QFETCH(QString, how);

    // Starts on the row above logo.bmp. A single click must not open anything, and both ways below
    // then lead to logo.bmp: the double click directly, the keys by one step down.
    f->clickRow(PngRow);
    QVERIFY(previews().isEmpty());
    if (how == u"double click"_s) {
        QTest::mouseDClick(f->entryList->viewport(), Qt::LeftButton, {}, f->rowCenter(BmpRow));
    } else {
        f->entryList->setFocus();
        QTest::keyClick(f->entryList, Qt::Key_Down);
        // The Enter key of the keypad is a key code of its own and carries the keypad modifier;
        // Return does neither, so each needs its own row.
        QTest::keyClick(f->entryList, how == u"Enter"_s ? Qt::Key_Enter : Qt::Key_Return,
                        how == u"Enter"_s ? Qt::KeypadModifier : Qt::NoModifier);
    }
    QCOMPARE(previews().size(), 1);
    QCOMPARE(previews()[0]->windowTitle(), u"logo.bmp — game.arc"_s);
}

void tst_PreviewWindow::singleAndRightClicksOpenNothing()
{
    ActivateOnSingleClick style;
    // setStyle() does not take ownership, so the list must get its old style back before this
    // local object is destroyed. No check stands between the two calls, as a failing one would
    // return with the style still set.
    f->entryList->setStyle(&style);
    f->clickRow(TextRow);
    f->clickRow(PngRow);
    f->clickRow(BmpRow, Qt::RightButton);
    QTest::mouseDClick(f->entryList->viewport(), Qt::RightButton, {}, f->rowCenter(BmpRow));
    // Subtracting (-2, 2) gives a point 2 pixels right of the corner and 2 above it, still inside
    // the viewport. The check needs the rows to end above that point, as a double click on a row
    // would open it.
    QTest::mouseDClick(f->entryList->viewport(), Qt::LeftButton, {},
                       f->entryList->viewport()->rect().bottomLeft() - QPoint(-2, 2));
    f->entryList->setStyle(nullptr);

    QVERIFY(previews().isEmpty());
    // The right clicks on the BMP's row must not have moved the selection either. The context menu
    // may have come up with them and is closed, so that it does not linger.
    QCOMPARE(f->entryList->selectedRow(), int(PngRow));
    if (f->entryMenu->isVisible())
        f->entryMenu->close();
}

void tst_PreviewWindow::keysClose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
}

void tst_PreviewWindow::keysClose()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    QPointer<PreviewWindow> window = preview(TextRow);
    QVERIFY(window);
    QTRY_VERIFY(window->isActiveWindow());
    // Sent to the native window rather than to a widget, so the key takes the way of a real one,
    // through the focus and the shortcuts. The close then deletes the window, and the main window
    // must stay.
    QTest::keyClick(window->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(window.isNull());
    QVERIFY(f->window->isVisible());
}

void tst_PreviewWindow::severalOpenAndCloseWithTheMainWindow()
{
    QPointer<PreviewWindow> first = preview(TextRow);
    QPointer<PreviewWindow> second = preview(PngRow);
    QPointer<PreviewWindow> again = preview(BinaryRow);
    QVERIFY(first && second && again);
    QVERIFY(first->isVisible() && second->isVisible() && again->isVisible());

    // The fixture still owns the main window after this, so the previews go because they are
    // closed with it, not because their parent is destroyed.
    f->window->close();
    QTRY_VERIFY(first.isNull() && second.isNull() && again.isNull());
}

void tst_PreviewWindow::ctrlTabSwitchesTabs()
{
    PreviewWindow *window = preview(TextRow);
    QVERIFY(window);
    QTRY_VERIFY(window->isActiveWindow());
    auto *tabs = window->findChild<QTabWidget *>();
    window->findChild<QPlainTextEdit *>()->setFocus();
    QCOMPARE(tabs->currentIndex(), 1);

    // Each once, whichever view has the focus.
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
    // The text is tab 1 and the hex view tab 0, so the key wraps round. If window and text view
    // both handled it, the two steps would lead back to tab 1.
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), window->findChild<HexView *>());
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 1);
    // With Shift held, the Tab key arrives as Key_Backtab, so going backwards needs a shortcut
    // that matches it.
    QTest::keyClick(window->windowHandle(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(tabs->currentIndex(), 0);
}

// A preview of a 2 GiB entry, all zeros but for marks: what a user sees at once.
void tst_PreviewWindow::open2GiB()
{
    // The mark is 7 bytes long: 0x7FFFFFF8 + 7 = 0x7FFFFFFF, so it ends exactly with the entry and
    // lies in its last row.
    QVERIFY(writeSparseArchive(f->path(u"big.arc"_s), "big.bin", TwoGiB, {{0x7FFFFFF8, "the end"}}));
    f->open(f->path(u"big.arc"_s));
    QCOMPARE(f->entryList->count(), 1);
}

void tst_PreviewWindow::hexViewScrollsThrough2GiB()
{
    open2GiB();
    PreviewWindow *window = preview(0);
    QVERIFY(window);
    QCOMPARE(tabTexts(window), QStringList{u"Hex"_s});
    auto *hex = window->findChild<HexView *>();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // pageStep() counts the rows that are visible in full, while visibleRows() may include one
    // that is cut off at the bottom.
    const int fullRows = hex->verticalScrollBar()->pageStep();
    QVERIFY(fullRows > 0 && fullRows <= hex->visibleRows());
    // The scroll bar counts rows, not bytes, which keeps its int in range. Its maximum puts the
    // last row at the bottom of the view: with 30 full rows it would be 0x8000000 - 30.
    QCOMPARE(hex->verticalScrollBar()->maximum(), 0x8000000 - fullRows);

    QTest::keyClick(hex, Qt::Key_End);
    QCOMPARE(hex->firstVisibleRow() + fullRows, 0x8000000);
    // repaint() draws at once, so the rows at the far end are really read, and a failure to read
    // them would appear in the messages checked below.
    hex->viewport()->repaint();
    QTest::keyClick(hex, Qt::Key_PageUp);
    QCOMPARE(hex->firstVisibleRow() + 2 * fullRows, 0x8000000);
    QTest::keyClick(hex, Qt::Key_Home);
    QCOMPARE(hex->firstVisibleRow(), 0);
    hex->viewport()->repaint();
    QCoreApplication::processEvents();
    QVERIFY(f->messages.failures.empty());
}

void tst_PreviewWindow::ctrlGGoesToAnOffset_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("marked");
    QTest::newRow("the middle") << u"40000000"_s << true << qint64(0x40000000);
    QTest::newRow("with 0x, in lower case") << u"0x4000abc"_s << true << qint64(0x4000ABC);
    // The view cannot scroll far enough to bring the last row to the top, so this row covers the
    // case in which the target stands lower in the view.
    QTest::newRow("the last byte: the view ends with its row")
            << u"7FFFFFFE"_s << true << qint64(0x7FFFFFFE);
    // Equal to the size of the entry and so the first offset that does not exist. The dialog stays
    // open and nothing is marked.
    QTest::newRow("just past the end") << u"7FFFFFFF"_s << false << qint64(-1);
    // The field takes neither character, so Return is pressed on an empty field, which is no
    // offset.
    QTest::newRow("not hexadecimal: cannot be typed") << u"G-"_s << false << qint64(-1);
}

void tst_PreviewWindow::ctrlGGoesToAnOffset()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(qint64, marked);

    open2GiB();
    PreviewWindow *window = preview(0);
    QVERIFY(window);
    QTRY_VERIFY(window->isActiveWindow());
    auto *hex = window->findChild<HexView *>();
    QTest::keyClick(window->windowHandle(), Qt::Key_G, Qt::ControlModifier);
    auto *dialog = window->findChild<GoToOffsetDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());

    auto *edit = dialog->findChild<QLineEdit *>();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(dialog->isVisible(), !accepted);
    // A refused offset leaves the selection as it was at the start, at 0 and empty; the -1 of the
    // data is turned into that 0. An accepted one selects exactly the byte.
    QCOMPARE(hex->selectionStart(), std::max<qint64>(marked, 0));
    QCOMPARE(hex->selectionSize(), accepted ? 1 : 0);
    if (accepted) {
        // The byte's row goes to the top unless the scroll bar ends before it. 0x40000000 / 16 is
        // row 0x4000000, while 0x7FFFFFFE is in row 0x7FFFFFF, beyond the maximum, and the view
        // stops there.
        const qint64 row = std::min<qint64>(marked / HexRowBytes, hex->verticalScrollBar()->maximum());
        QCOMPARE(hex->firstVisibleRow(), row);
        QVERIFY(marked / HexRowBytes < hex->firstVisibleRow() + hex->visibleRows());
    } else {
        QCOMPARE(hex->firstVisibleRow(), 0);
        // A refused dialog is still open and is closed here before the test ends.
        dialog->reject();
    }
}

void tst_PreviewWindow::archiveThatShrinksIsReportedOnce()
{
    PreviewWindow *window = preview(BinaryRow);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *hex = window->findChild<HexView *>();
    // The detail fields show the entry selected by preview(), so the file is cut 10 bytes after
    // the start of that entry, and 390 of its 400 bytes are gone when the view reads again.
    QVERIFY(QFile::resize(f->path(u"game.arc"_s), f->detailFields[OffsetField]->fieldText().toLongLong() + 10));

    // Each repaint reads the rows again and fails again, yet a single message may come of it. It
    // can arrive through the event loop, so it is waited for.
    hex->viewport()->repaint();
    hex->viewport()->repaint();
    QTRY_COMPARE(f->messages.failures.size(), 1u);
    QCOMPARE(f->messages.failures[0].number, int(RangePastEnd));
    // One more failing repaint after the message has been shown: the view has to remember that it
    // has already reported.
    hex->viewport()->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(f->messages.failures.size(), 1u);
}

void tst_PreviewWindow::sameEntryRaisesItsWindow()
{
    QPointer<PreviewWindow> first = preview(TextRow);
    QVERIFY(first);
    // Opened only to take the active state from the first window; without that, raising the first
    // could not be seen.
    QVERIFY(preview(PngRow));
    // Another window is active; the entry's own comes back to the front.
    QTRY_VERIFY(!first->isActiveWindow());
    // Done by hand, as preview() returns null when no new window opens. The count stays at 2, and
    // the window that is open comes to the front.
    f->clickRow(TextRow);
    f->previewAction->trigger();
    QCOMPARE(previews().size(), 2);
    QTRY_VERIFY(first->isActiveWindow());

    // Another range under the same name is another entry.
    f->detailFields[SizeField]->setFieldText(u"5"_s);
    // The name is the same, but the size is now 5 bytes, so the range differs and a third window
    // opens. An entry is thus known by its range as well as its name.
    f->previewAction->trigger();
    QCOMPARE(previews().size(), 3);

    // The same name in another archive: the titles tell them apart.
    QVERIFY(ArcWriter().entry("docs\\readme.txt", "Other.\n").writeTo(f->path(u"other.arc"_s)));
    f->open(f->path(u"other.arc"_s));
    PreviewWindow *other = preview(0);
    QVERIFY(other && other != first);
    QCOMPARE(other->windowTitle(), u"docs\\readme.txt — other.arc"_s);
}

// On the offscreen screens of the tests, 800 × 800 and 800 × 600 (smallscreen.json: 1600 × 1200
// at a scale of 2), there is no room for a preview beside the main window, and on the smaller
// one not for its full height.
void tst_PreviewWindow::placedBesideTheMainWindowWithinTheScreen()
{
    // A known place for the main window, as the place of a preview is worked out from it and from
    // the screen.
    f->window->move(0, 0);
    PreviewWindow *first = preview(TextRow);
    PreviewWindow *second = preview(PngRow);
    QVERIFY(first && second);
    const QRect available = f->window->screen()->availableGeometry();
    const QRect mainFrame = f->window->frameGeometry();
    for (const PreviewWindow *window : {first, second}) {
        const QRect frame = window->frameGeometry();
        QVERIFY2(available.contains(frame), qPrintable(u"%1,%2 %3×%4"_s.arg(frame.x()).arg(frame.y())
                                                               .arg(frame.width()).arg(frame.height())));
        // As far right as the screen allows, covering as little of the main window as it can.
        QCOMPARE(frame.right(), available.right());
        // The preview must leave the left edge of the main window in view, unless it needs the
        // full width of the screen and cannot.
        QVERIFY(frame.left() > mainFrame.left() || frame.width() == available.width());
    }
    // Cascaded: the second stands lower than the first.
    QVERIFY(second->frameGeometry().top() > first->frameGeometry().top());
    // The hex view's rows and the line under the text fit.
    QVERIFY(QTest::qWaitForWindowExposed(first));
    // The page that holds the text and the line under it is mapped to the window's coordinates,
    // and all of it must lie inside. A window cut to the screen's height could otherwise push the
    // line out.
    const auto *text = first->findChild<QPlainTextEdit *>();
    QVERIFY(first->rect().contains(QRect(text->parentWidget()->mapTo(first, QPoint()),
                                         text->parentWidget()->size())));
}

void tst_PreviewWindow::smallImagesOpenAtActualSizeAndZoom()
{
    PreviewWindow *window = preview(PngRow);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *view = window->findChild<ImageView *>();
    const auto *scale = window->findChild<QLabel *>(u"scale"_s);
    QVERIFY(view && scale);
    // Fitted: enlarged by the largest whole number of the screen's pixels that fits.
    const qreal ratio = view->devicePixelRatioF();
    // Sizes of widgets are in logical pixels, and the scale counts pixels of the screen, so the
    // room is multiplied by the ratio. A viewport of 300 × 250 at a ratio of 2 has room for 600 ×
    // 500.
    const QSizeF room = QSizeF(view->viewport()->size()) * ratio;
    // For a room of 600 × 500, 600 / 37 is 16.2 and 500 / 23 is 21.7; the smaller, rounded down,
    // gives 16. The check for at least 2 makes sure that fitted and actual size differ.
    const qreal fit = std::floor(std::min(room.width() / 37, room.height() / 23));
    QVERIFY(fit >= 2);
    QVERIFY(view->fitted());
    QCOMPARE(view->scale(), fit);
    QCOMPARE(scale->text(), u"%1%"_s.arg(QLocale().toString(int(fit) * 100)));

    // 1:1: each pixel of the image one of the screen's, at any scale of the system.
    QTest::mouseClick(window->findChild<QToolButton *>(u"actualSizeButton"_s), Qt::LeftButton);
    QCOMPARE(view->scale(), 1.0);
    QCOMPARE(scale->text(), u"100%"_s);
    const QImage shown = view->viewport()->grab().toImage();
    QCOMPARE(shown.size(), (QSizeF(view->viewport()->size()) * ratio).toSize());
    // The image stands in the middle, and an odd remainder has to be rounded as the view does:
    // (600 - 37) / 2 = 281.5 becomes 282. One pixel off would make the whole comparison fail.
    const QPoint corner(int(std::lround((shown.width() - 37) / 2.0)), int(std::lround((shown.height() - 23) / 2.0)));
    const QImage image = testImage();
    // All 851 pixels go into one flag, so a mismatch gives one message.
    bool same = true;
    for (int y = 0; y < 23; ++y) {
        for (int x = 0; x < 37; ++x)
            same = same && shown.pixel(corner + QPoint(x, y)) == image.pixel(x, y);
    }
    QVERIFY2(same, "the screen's pixels are not the image's");
    // The surround, a neutral dark grey.
    QCOMPARE(QColor(shown.pixel(2, 2)), QColor(0x2E, 0x2E, 0x2E));

    // The pixel under the pointer.
    const auto *pixel = window->findChild<QLabel *>(u"pixel"_s);
    // The middle of pixel 5, 3 is taken, so that rounding cannot lead to a neighbour, and the
    // division turns screen pixels back into the logical ones that mouse events use. testImage()
    // has 5 × 6 = 30 and 3 × 11 = 33 there.
    const QPointF over = (QPointF(corner) + QPointF(5.5, 3.5)) / ratio;
    QMouseEvent move(QEvent::MouseMove, over, view->viewport()->mapToGlobal(over), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QCOMPARE(pixel->text(), u"x 5, y 3: RGBA 30, 33, 128, 255"_s);

    view->setFocus();
    // Zooming goes by fixed steps: 1, 1.5 and 2 here, and 3 with the wheel below. Plus is the same
    // key as = on many keyboards, so Ctrl with = has to zoom in without Shift.
    QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(view->scale(), 1.5);
    QCOMPARE(scale->text(), u"150%"_s);
    QTest::mouseClick(window->findChild<QToolButton *>(u"zoomInButton"_s), Qt::LeftButton);
    QCOMPARE(view->scale(), 2.0);
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(view->scale(), 1.5);

    // Ctrl and the wheel, one notch at a time.
    const QPoint middle = view->viewport()->rect().center();
    // 240 is two notches, as Qt counts 120 for one. Two steps up from 1.5 lead by way of 2 to 3.
    QWheelEvent up(middle, view->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, 240),
                   Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &up);
    QCOMPARE(view->scale(), 3.0);

    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    QVERIFY(view->fitted());
    QCOMPARE(view->scale(), fit);
}

void tst_PreviewWindow::largeImagesOpenFittedAndShowActualSize()
{
    PreviewWindow *window = preview(LargePngRow);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *view = window->findChild<ImageView *>();
    QVERIFY(view);
    // The image is 2000 pixels wide and the test screens at most 800, so fitting it means
    // shrinking it. Both sides must fit, and there is nothing to scroll.
    QVERIFY(view->scale() < 1);
    QVERIFY(2000 * view->scale() <= view->viewport()->width());
    QVERIFY(1500 * view->scale() <= view->viewport()->height());
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);

    QTest::mouseClick(window->findChild<QToolButton *>(u"actualSizeButton"_s), Qt::LeftButton);
    // The scroll bars come once the events queued meanwhile are handled.
    QCoreApplication::processEvents();
    QCOMPARE(view->scale(), 1.0);
    // At actual size the part of the image that does not fit is what can be scrolled. For a
    // viewport 600 wide that is 1400, and the view should then stand at about 700.
    QCOMPARE(view->horizontalScrollBar()->maximum(), 2000 - view->viewport()->width());
    // About the middle: half of what is left over to each side.
    const QScrollBar *across = view->horizontalScrollBar();
    QVERIFY2(std::abs(across->value() - across->maximum() / 2) <= 1,
             qPrintable(u"%1 of %2"_s.arg(across->value()).arg(across->maximum())));
}

void tst_PreviewWindow::transparencyShowsACheckerboard()
{
    PreviewWindow *window = preview(TransparentRow);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *view = window->findChild<ImageView *>();
    QVERIFY(view);
    const QImage shown = view->viewport()->grab().toImage();
    // Reckoned as if the image of 64 × 64 stood at scale 1 in the middle. Enlarged s times, its
    // corner lies 32(s - 1) pixels further out, a multiple of 16. Squares of 8 screen pixels
    // repeat every 16, so the colours expected are the same.
    const QPoint corner((view->viewport()->width() - 64) / 2, (view->viewport()->height() - 64) / 2);
    // Squares of 8 pixels, white and light grey, from the image's corner.
    QCOMPARE(QColor(shown.pixel(corner + QPoint(2, 2))), QColor(0xFF, 0xFF, 0xFF));
    // 10 pixels in is the second square: grey when only across, and white again when both across
    // and down.
    QCOMPARE(QColor(shown.pixel(corner + QPoint(10, 2))), QColor(0xCC, 0xCC, 0xCC));
    QCOMPARE(QColor(shown.pixel(corner + QPoint(10, 10))), QColor(0xFF, 0xFF, 0xFF));
}

void tst_PreviewWindow::texturesOfferTheirLevelsAndFaces()
{
    PreviewWindow *window = preview(CubeRow);
    QVERIFY(window);
    auto *view = window->findChild<ImageView *>();
    QVERIFY(view);
    QCOMPARE(info(view->parentWidget()),
             u"8 × 8 pixels, 32 bits a pixel, alpha, uncompressed, DDS R8G8B8A8_UNORM; 4 mip levels, "
             "6 cube faces"_s);
    // A texture opens on its first face and its largest level, whose colour is 0, 0, 200.
    QCOMPARE(view->image().pixel(3, 3), cubeColour(0, 0));
    auto *levels = window->findChild<QComboBox *>(u"levelChooser"_s);
    auto *faces = window->findChild<QComboBox *>(u"faceChooser"_s);
    auto *layers = window->findChild<QComboBox *>(u"layerChooser"_s);
    QVERIFY(levels && faces && layers);
    QVERIFY(!levels->isHidden() && !faces->isHidden());
    // The texture has levels and faces but no array of layers, so this chooser exists and stays
    // out of sight.
    QVERIFY(layers->isHidden());
    QCOMPARE(levels->itemText(0), u"0: 8 × 8"_s);
    QCOMPARE(levels->itemText(3), u"3: 1 × 1"_s);
    QCOMPARE(faces->count(), 6);
    QCOMPARE(faces->itemText(1), u"−X"_s);

    // As the user chooses them.
    levels->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which a combo box sends only for a choice of
    // the user's. It is emitted by hand, and the level is then read by a new job that has to be
    // waited for.
    emit levels->activated(2);
    settleImages();
    QCOMPARE(view->image().size(), QSize(2, 2));
    QCOMPARE(view->image().pixel(1, 1), cubeColour(0, 2));
    QVERIFY(info(view->parentWidget()).startsWith(u"2 × 2 pixels, "_s));
    faces->setCurrentIndex(3);
    emit faces->activated(3);
    settleImages();
    // Only the face was chosen, and the level must stay: face 3 at level 2 is 120, 120, 200.
    // Falling back to level 0 would give 120, 0, 200.
    QCOMPARE(view->image().pixel(0, 0), cubeColour(3, 2));
    QCOMPARE(levels->currentIndex(), 2);
    QCOMPARE(faces->currentIndex(), 3);
}

void tst_PreviewWindow::hexBytesAreSelectedAndCopied_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a drag over the digits") << u"drag"_s;
    QTest::newRow("a click, then Shift and a click on the characters") << u"shift click"_s;
    QTest::newRow("a click, then Shift and the arrow keys") << u"keys"_s;
}

void tst_PreviewWindow::hexBytesAreSelectedAndCopied()
{
    QFETCH(QString, how);

    PreviewWindow *window = preview(BinaryRow);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *hex = window->findChild<HexView *>();
    hex->setFocus();
    const int line = hex->fontMetrics().lineSpacing();
    const qreal cw = QFontMetricsF(hex->font()).horizontalAdvance(u'0');
    // Byte 14 of the first row to byte 1 of the second: 02 03, 01 02.
    const auto digitsOf = [&](int row, int byte) {
        // The positions follow the layout of the view: a margin of one character on the left and
        // one line above the first row. The halves aim at the middle of a digit and of a line,
        // away from the borders.
        return QPoint(qRound((1 + hexDigitsColumn(byte) + 0.5) * cw), (row + 1) * line + line / 2);
    };
    const auto characterOf = [&](int row, int byte) {
        return QPoint(qRound((1 + hexCharColumn(byte) + 0.5) * cw), (row + 1) * line + line / 2);
    };
    QWidget *rows = hex->viewport();
    QTest::mousePress(rows, Qt::LeftButton, {}, digitsOf(0, 14));
    if (how == u"drag"_s) {
        // The event is built by hand so that it carries the left button as held down, which makes
        // the move a drag.
        QMouseEvent move(QEvent::MouseMove, digitsOf(1, 1), rows->mapToGlobal(digitsOf(1, 1)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rows, &move);
        QTest::mouseRelease(rows, Qt::LeftButton, {}, digitsOf(1, 1));
    } else if (how == u"shift click"_s) {
        QTest::mouseRelease(rows, Qt::LeftButton, {}, digitsOf(0, 14));
        QTest::mouseClick(rows, Qt::LeftButton, Qt::ShiftModifier, characterOf(1, 1));
    } else {
        QTest::mouseRelease(rows, Qt::LeftButton, {}, digitsOf(0, 14));
        QTest::keyClick(hex, Qt::Key_Down, Qt::ShiftModifier);
        // Down extends the selection by a row, from byte 14 to 30, and 13 steps to the left bring
        // its end to 17. Both ends count, so 14 to 17 are 4 bytes.
        for (int i = 0; i < 13; ++i)
            QTest::keyClick(hex, Qt::Key_Left, Qt::ShiftModifier);
    }
    QCOMPARE(hex->selectionStart(), 14);
    QCOMPARE(hex->selectionSize(), 4);

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(hex, Qt::Key_C, Qt::ControlModifier);
    // Offsets 14 to 17 mod 4 give 02 03 00 01, and the copy keeps the line break of the rows,
    // between bytes 15 and 16.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"02 03\n00 01"_s);
    // The context menu offers the same.
    const QList<QAction *> actions = hex->actions();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions[0]->text(), u"Copy"_s);
    QVERIFY(actions[0]->isEnabled());
    QCOMPARE(hex->contextMenuPolicy(), Qt::ActionsContextMenu);
}

void tst_PreviewWindow::largeSelectionIsNotCopied()
{
    open2GiB();
    PreviewWindow *window = preview(0);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *hex = window->findChild<HexView *>();
    // Makes byte 0 the start of the selection. End then only scrolls, so the click with Shift in
    // the last rows extends the selection over almost the entire entry.
    hex->goToOffset(0);
    QTest::keyClick(hex, Qt::Key_End);
    QTest::mouseClick(hex->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(4, 2 * hex->fontMetrics().lineSpacing()));
    QVERIFY(hex->selectionSize() > HexCopyLimit);
    QGuiApplication::clipboard()->setText(u"before"_s);
    QTest::keyClick(hex, Qt::Key_C, Qt::ControlModifier);
    // A refused copy must leave the clipboard as it was and say why, with the size of the
    // selection in the message.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
    QCOMPARE(f->messages.informations.size(), 1);
    QCOMPARE(f->messages.informations[0],
             u"The selection holds %1 bytes; at most 1 MiB can be copied as hex text."_s.arg(
                     QLocale().toString(hex->selectionSize())));
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(tst_PreviewWindow)
#include "tst_previewwindow.moc"
