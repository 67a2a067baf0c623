#include "arcwriter.h"
#include "testsounds.h"
#include "windowfixture.h"
#include "window/preview/imagereading.h"
#include "window/preview/previewwindow.h"

#include <QAudioDevice>
#include <QLabel>
#include <QPointer>
#include <QMediaDevices>
#include <QSlider>
#include <QTabWidget>
#include <QThreadPool>
#include <QToolButton>

using namespace Qt::StringLiterals;
using testsounds::encodedSound;
using testsounds::tone;

namespace {

// Rows of the test archive.
enum Row { ShortWavRow, OggRow, CutFlacRow, ManyChannelsRow, TextRow };

// A WAV header of 300 channels, which no sound output plays, and a few samples.
QByteArray manyChannels()
{
    QByteArray file = encodedSound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 2, tone(8000, 2, 300));
    // The channel count of the format chunk, and what follows from it.
    const auto setLittle16 = [&file](int at, quint16 value) {
        file[at] = char(value & 0xFF);
        file[at + 1] = char(value >> 8);
    };
    setLittle16(22, 300);
    setLittle16(32, 600);
    return file;
}

bool soundOutputThere()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

} // namespace

// The audio tab of the preview window, opened from the main window as a user opens it: what it
// tells of a sound, and how it plays one, where there is a sound output and where there is
// none.
class tst_AudioView final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void audioTabTellsTheFormat_data();
    void audioTabTellsTheFormat();
    void playWithoutASoundOutputSaysSo();
    void playsPausesSeeksAndStops();
    void closedWhilePlaying();

private:
    // Shows row's entry and chooses "Preview"; the window it opened, once its sound, if any, is
    // decoded.
    PreviewWindow *preview(int row);
    template<typename T>
    static T *child(const QWidget *window, const QString &name);

    std::unique_ptr<WindowFixture> f;
};

void tst_AudioView::init()
{
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->complete());
    f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
    QByteArray cutFlac =
            encodedSound(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, tone(44100, 2, 44100 * 3));
    cutFlac.truncate(cutFlac.size() / 2);
    const ArcWriter writer =
            ArcWriter()
                    .entry("sound\\click.wav",
                           encodedSound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1,
                                        tone(22050, 1, 22050 * 3 / 10)))
                    // At the rate Windows mixes at: a sound output that converts none, as
                    // Wine's, plays it.
                    .entry("music\\theme.ogg",
                           encodedSound(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2,
                                        tone(48000, 2, 48000 * 2)))
                    .entry("music\\cut.flac", cutFlac)
                    .entry("sound\\wide.wav", manyChannels())
                    .entry("docs\\readme.txt", "Hello, modders.\n");
    QVERIFY(writer.writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    QCOMPARE(f->entryList->count(), 5);
}

void tst_AudioView::cleanup()
{
    f.reset();
}

PreviewWindow *tst_AudioView::preview(int row)
{
    f->clickRow(row);
    const auto previews = [this] {
        return f->window->findChildren<PreviewWindow *>(Qt::FindDirectChildrenOnly);
    };
    const qsizetype before = previews().size();
    f->previewAction->trigger();
    if (previews().size() != before + 1)
        return nullptr;
    ImageReading::threads().waitForDone();
    QCoreApplication::processEvents();
    return previews().last();
}

template<typename T>
T *tst_AudioView::child(const QWidget *window, const QString &name)
{
    return window->findChild<T *>(name);
}

void tst_AudioView::audioTabTellsTheFormat_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("audioTab");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("playable");
    QTest::addColumn<QString>("time");

    QTest::newRow("WAV") << int(ShortWavRow) << true
                         << u"WAV, 16-bit PCM, %1 Hz, mono, 0:00.3"_s.arg(QLocale().toString(22050))
                         << true << u"0:00.0 / 0:00.3"_s;
    QTest::newRow("Ogg Vorbis") << int(OggRow) << true
                                << u"Ogg Vorbis, %1 Hz, stereo, 0:02.0"_s.arg(QLocale().toString(48000))
                                << true << u"0:00.0 / 0:02.0"_s;
    QTest::newRow("FLAC cut short")
            << int(CutFlacRow) << true
            << u"FLAC, 16-bit, %1 Hz, stereo, 0:03.0. The file is cut short: the first 0:01.4 "
               "of the 0:03.0 it tells of can be played."_s.arg(QLocale().toString(44100))
            << true << u"0:00.0 / 0:01.4"_s;
    QTest::newRow("300 channels")
            << int(ManyChannelsRow) << true
            << u"WAV, 16-bit PCM, %1 Hz, 300 channels, 0:00.0. This sound cannot be played: it has 300 "
               "channels, and at most 8 are played."_s.arg(QLocale().toString(8000))
            << false << QString();
    QTest::newRow("text") << int(TextRow) << false << QString() << false << QString();
}

void tst_AudioView::audioTabTellsTheFormat()
{
    QFETCH(int, row);
    QFETCH(bool, audioTab);
    QFETCH(QString, line);
    QFETCH(bool, playable);
    QFETCH(QString, time);

    const PreviewWindow *window = preview(row);
    QVERIFY(window);
    const auto *tabs = child<QTabWidget>(window, u"tabs"_s);
    const QWidget *view = child<QWidget>(window, u"audioView"_s);
    QCOMPARE(view != nullptr, audioTab);
    if (!audioTab)
        return;
    // A sound is what the window shows first.
    QCOMPARE(tabs->tabText(tabs->currentIndex()), u"Audio"_s);
    QCOMPARE(child<QLabel>(view->parentWidget(), u"info"_s)->text(), line);
    QCOMPARE(child<QToolButton>(view, u"playButton"_s)->isEnabled(), playable);
    QCOMPARE(child<QToolButton>(view, u"stopButton"_s)->isEnabled(), playable);
    QCOMPARE(child<QSlider>(view, u"seekBar"_s)->isEnabled(), playable);
    QCOMPARE(child<QLabel>(view, u"time"_s)->text(), time);
    QVERIFY(f->messages.failures.empty());
}

void tst_AudioView::playWithoutASoundOutputSaysSo()
{
    if (soundOutputThere())
        QSKIP("This machine has a sound output");
    PreviewWindow *window = preview(OggRow);
    QVERIFY(window);
    QWidget *view = child<QWidget>(window, u"audioView"_s);
    QVERIFY(view);
    const auto *message = child<QLabel>(view, u"playbackMessage"_s);
    QVERIFY(message->isHidden());
    for (int press = 0; press < 2; ++press) {
        // Space, as a user plays it, and again: each time it says so, and nothing plays.
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : view, Qt::Key_Space);
        QCOMPARE(message->text(), u"There is no sound output."_s);
        QVERIFY(message->isVisibleTo(view));
        QVERIFY(child<QToolButton>(view, u"playButton"_s)->isEnabled());
        QCOMPARE(child<QToolButton>(view, u"playButton"_s)->text(), u"Play"_s);
        QCOMPARE(child<QLabel>(view, u"time"_s)->text(), u"0:00.0 / 0:02.0"_s);
    }
}

void tst_AudioView::playsPausesSeeksAndStops()
{
    if (!soundOutputThere())
        QSKIP("This machine has no sound output");
    PreviewWindow *window = preview(OggRow);
    QVERIFY(window);
    QWidget *view = child<QWidget>(window, u"audioView"_s);
    QVERIFY(view);
    auto *play = child<QToolButton>(view, u"playButton"_s);
    auto *seekBar = child<QSlider>(view, u"seekBar"_s);
    const auto *time = child<QLabel>(view, u"time"_s);

    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(child<QLabel>(view, u"playbackMessage"_s)->text(), QString());
    QCOMPARE(play->text(), u"Pause"_s);
    QTRY_VERIFY_WITH_TIMEOUT(seekBar->value() > 0, 10000);
    QVERIFY(time->text().endsWith(u" / 0:02.0"_s));

    // Paused, it stays where it is.
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(play->text(), u"Play"_s);
    const int pausedAt = seekBar->value();
    QTest::qWait(300);
    QCOMPARE(seekBar->value(), pausedAt);

    // Moved while paused, it goes on from there.
    seekBar->setValue(48000);
    QCOMPARE(time->text(), u"0:01.0 / 0:02.0"_s);
    QTest::mouseClick(play, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(seekBar->value() > 48000, 10000);

    QTest::mouseClick(child<QToolButton>(view, u"stopButton"_s), Qt::LeftButton);
    QCOMPARE(play->text(), u"Play"_s);
    QCOMPARE(seekBar->value(), 0);
    QCOMPARE(time->text(), u"0:00.0 / 0:02.0"_s);

    // Played to its end, it is back at the start.
    seekBar->setValue(48000 * 2 - 4800);
    QTest::mouseClick(play, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), u"Play"_s, 10000);
    QCOMPARE(seekBar->value(), 0);
}

void tst_AudioView::closedWhilePlaying()
{
    PreviewWindow *window = preview(OggRow);
    QVERIFY(window);
    QTest::mouseClick(child<QToolButton>(window, u"playButton"_s), Qt::LeftButton);
    QPointer<PreviewWindow> open(window);
    window->close();
    QTRY_VERIFY(!open);
}

QTEST_MAIN(tst_AudioView)
#include "tst_audioview.moc"
