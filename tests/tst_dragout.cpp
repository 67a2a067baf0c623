#include "arcwriter.h"
#include "ondisk.h"
#include "windowfixture.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <map>

using namespace Qt::StringLiterals;

// A row dragged out of the window to a drop target of the tests' own in another process, over
// X11 on a display of its own, the mouse moved by xdotool as a user moves it: what the target
// gets, when the files are made, and what is left when the drag ends without a drop. The
// system's temporary folder is one of the test's.
class tst_DragOut final : public QObject
{
    Q_OBJECT

public:
    enum Ending {
        DroppedOnTheTarget,
        CancelledOverTheTarget,
        ReleasedOverNoTarget,
    };
    Q_ENUM(Ending)

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dragsARowToTheTarget_data();
    void dragsARowToTheTarget();

private:
    // The folder of this run in the temporary folder, or an empty text while there is none.
    QString runFolder() const;

    QString m_xdotool;
    std::unique_ptr<QTemporaryDir> m_temp;
    QByteArray m_formerTemp;
    std::unique_ptr<WindowFixture> f;
};

namespace {

const QPoint TargetAt(700, 80);

// Saves the screen into the test's folder.
void screenshot(const QString &name)
{
    QGuiApplication::primaryScreen()->grabWindow(0).save(name);
}

} // namespace

void tst_DragOut::initTestCase()
{
    m_xdotool = QStandardPaths::findExecutable(u"xdotool"_s);
    QVERIFY2(!m_xdotool.isEmpty(), "xdotool is missing: scripts/install-deps --test installs it");
    QVERIFY2(QGuiApplication::platformName() == u"xcb"_s,
             "the test runs on X11, under xvfb-run (scripts/install-deps --test)");
}

void tst_DragOut::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_formerTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->complete());
    f->window->move(0, 0);
    f->window->show();
    // Keys go to the window the drag starts in, as on a desktop, not to the one under the
    // pointer, as on a bare X server.
    f->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
}

void tst_DragOut::cleanup()
{
    f.reset();
    qputenv("TMPDIR", m_formerTemp);
    m_temp.reset();
}

QString tst_DragOut::runFolder() const
{
    const QStringList folders = QDir(m_temp->path()).entryList({u"veltrane-*"_s}, QDir::Dirs);
    return folders.size() == 1 ? m_temp->filePath(folders.front()) : QString();
}

void tst_DragOut::dragsARowToTheTarget_data()
{
    QTest::addColumn<bool>("preload");
    QTest::addColumn<Ending>("ending");

    QTest::newRow("dropped on a target that reads at the drop") << false << DroppedOnTheTarget;
    QTest::newRow("dropped on a target that reads as the drag comes over it")
            << true << DroppedOnTheTarget;
    QTest::newRow("cancelled with Escape over a target that has read")
            << true << CancelledOverTheTarget;
    QTest::newRow("cancelled with Escape over a target that reads at the drop")
            << false << CancelledOverTheTarget;
    QTest::newRow("released where no window takes it") << true << ReleasedOverNoTarget;
}

void tst_DragOut::dragsARowToTheTarget()
{
    QFETCH(bool, preload);
    QFETCH(Ending, ending);
    QVERIFY(ArcWriter()
                    .entry("readme.txt", "hello")
                    .entry("data\\maps\\forest\\level1.map", QByteArray(70000, 'm'))
                    .writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    QCOMPARE(f->entryList->count(), 2);

    const QString targetFolder = m_temp->filePath(u"target"_s);
    QVERIFY(QDir().mkdir(targetFolder));
    QProcess target;
    target.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList targetArguments{targetFolder, QString::number(TargetAt.x()),
                                QString::number(TargetAt.y())};
    if (preload)
        targetArguments.prepend(u"--preload"_s);
    target.start(QStringLiteral(DROP_TARGET), targetArguments);
    QVERIFY(target.waitForStarted());
    // The target is on screen once its window has a name xdotool finds.
    QProcess search;
    search.start(m_xdotool, {u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s,
                             u"^Drop target$"_s});
    QVERIFY(search.waitForFinished(20000));

    // What the folder of this run held as the target said each line.
    QStringList lines;
    std::map<QString, QStringList> heldAt;
    connect(&target, &QProcess::readyReadStandardOutput, this, [&] {
        while (target.canReadLine()) {
            lines << QString::fromUtf8(target.readLine()).trimmed();
            heldAt[lines.last()] = dirListing(runFolder());
            // The progress dialog of the copy has come and gone: as a window manager would, the
            // focus goes back to the window.
            if (lines.last() == u"read"_s)
                f->window->activateWindow();
            if (lines.last() == u"read"_s && preload && ending == DroppedOnTheTarget) {
                // The picture of the drag over the target, for a person to look at, once the
                // target has drawn what it has read.
                QTimer::singleShot(150, this, [] { screenshot(u"dragout-over.png"_s); });
            }
        }
    });

    const QPoint from = f->entryList->viewport()->mapToGlobal(f->rowCenter(1));
    const QPoint over = TargetAt + QPoint(200, 200);
    const QPoint to = ending == ReleasedOverNoTarget ? QPoint(600, 700) : over;
    auto point = [](QPoint at) { return QStringList{QString::number(at.x()), QString::number(at.y())}; };
    QStringList moves = QStringList{u"mousemove"_s} + point(from) + QStringList{u"mousedown"_s, u"1"_s}
            + QStringList{u"mousemove"_s} + point(from + QPoint(6, 0)) + QStringList{u"mousemove"_s}
            + point(from + QPoint(30, 0)) + QStringList{u"sleep"_s, u"0.3"_s, u"mousemove"_s}
            + point(over) + QStringList{u"sleep"_s, u"0.3"_s, u"mousemove"_s}
            + point(over + QPoint(10, 10)) + QStringList{u"sleep"_s, u"0.3"_s, u"mousemove"_s}
            + point(to) + QStringList{u"sleep"_s, u"0.6"_s};
    if (ending == CancelledOverTheTarget)
        moves += QStringList{u"key"_s, u"Escape"_s, u"sleep"_s, u"0.3"_s};
    moves += QStringList{u"mouseup"_s, u"1"_s};
    QProcess mouse;
    mouse.start(m_xdotool, moves);
    QVERIFY(mouse.waitForStarted());
    QVERIFY(QTest::qWaitFor([&] { return mouse.state() == QProcess::NotRunning; }, 30000));

    const QString run = runFolder();
    QVERIFY(!run.isEmpty());
    const QStringList dragged{u"data/"_s, u"data/maps/"_s, u"data/maps/forest/"_s,
                              u"data/maps/forest/level1.map"_s};
    if (ending == DroppedOnTheTarget) {
        QVERIFY(QTest::qWaitFor([&] { return lines.contains(u"dropped"_s); }, 20000));
        QCOMPARE(lines, (QStringList{u"entered"_s, u"read"_s} + dragged + QStringList{u"dropped"_s}));
        QCOMPARE(dirListing(targetFolder), dragged);
        QCOMPARE(fileContents(targetFolder + u"/data/maps/forest/level1.map"_s),
                 QByteArray(70000, 'm'));
        // Kept for the target, which may copy after the drop, until the tool closes.
        QCOMPARE(dirListing(run + u"/1"_s), dragged);
        if (preload) {
            QTest::qWait(150);
            screenshot(u"dragout-dropped.png"_s);
        }
    } else {
        QVERIFY(QTest::qWaitFor([&] { return !QFileInfo::exists(run + u"/1"_s); }, 20000));
        QTest::qWait(300);
        QCOMPARE(dirListing(targetFolder), QStringList());
        QCOMPARE(lines, (preload ? QStringList{u"entered"_s, u"read"_s} : QStringList{u"entered"_s}));
    }
    QVERIFY(f->messages.failures.empty());
    // Nothing was made as the drag passed over the window and came over the target; then a
    // target that reads as the drag comes over it has the files before the release.
    const QStringList extracted = QStringList{u"1/"_s} + [&] {
        QStringList below;
        for (const QString &path : dragged)
            below << u"1/"_s + path;
        return below;
    }();
    if (ending != ReleasedOverNoTarget)
        QCOMPARE(heldAt[u"entered"_s], QStringList{u"1/"_s});
    if (preload && ending != ReleasedOverNoTarget)
        QCOMPARE(heldAt[u"read"_s], extracted);

    f.reset();
    QCOMPARE(dirListing(m_temp->path()).filter(u"veltrane-"_s), QStringList());
    target.kill();
    target.waitForFinished();
}

QTEST_MAIN(tst_DragOut)
#include "tst_dragout.moc"
