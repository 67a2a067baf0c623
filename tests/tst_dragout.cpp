#include "arcwriter.h"
#include "messages.h"
#include "ondisk.h"
#include "windowfixture.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <thread>

using namespace Qt::StringLiterals;

// A row dragged out of the window to a drop target of the tests' own in another process, over
// X11 on a display of its own, the mouse moved by xdotool as a user moves it. The target takes
// the drag as the file managers do (drop_target.cpp): by the list of files, asked for at the
// drop, as the drag comes over it, or both; or by asking the tool to save into its folder.
// What arrives, what the window says, what is left in the run's folder, and closing the window
// in the middle. The run's folder is made in a folder of the test's own.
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

    void deliversAsTheTargetAsks_data();
    void deliversAsTheTargetAsks();
    void directSaveAmongSettingsAsksFirst_data();
    void directSaveAmongSettingsAsksFirst();
    void endsWithoutADrop_data();
    void endsWithoutADrop();
    void listWaitsAtTheDropForTheFiles();
    void targetThatCopiedBeforeTheFilesWereReadyIsToldOf();
    void refusesADirectSaveIntoNoFolder();
    void targetRefusedAsTheDragMovesIsNotMadeToAskAgain();
    void dragThatWouldGiveNothingSaysWhyAndDoesNotStart_data();
    void dragThatWouldGiveNothingSaysWhyAndDoesNotStart();
    void closingDuringADragsExtractionIsSafe_data();
    void closingDuringADragsExtractionIsSafe();
    void filesOutliveTheWindowUntilTheTargetHasReadThem();

private:
    // Starts the drop target; false when it did not show.
    bool startTarget(const QString &asks, const QString &folder, bool slow = false);
    // Drags the list's row out as a user does, and ends the drag so; returns once the mouse
    // has done all that.
    bool dragRow(int row, Ending ending = DroppedOnTheTarget);
    bool dragFrom(QPoint from, Ending ending = DroppedOnTheTarget);
    bool targetSaid(const QString &line, int timeout = 20000);
    // The folders of drags in the run's folder; empty while there is no run folder.
    QStringList dragFolders() const;
    // The archive of the tests, listed in a window whose drags are listed up to limit.
    void openArchive(const ListedDragLimit &limit = {});

    QString m_xdotool;
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<QTemporaryDir> m_runtime;
    QByteArray m_formerTemp;
    QByteArray m_formerRuntime;
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<QProcess> m_target;
    QStringList m_lines;
    QString m_targetFolder;
};

namespace {

const QPoint TargetAt(700, 80);
const QPoint OverTheTarget = TargetAt + QPoint(200, 200);

const QByteArray MapBytes(70000, 'm');
const QByteArray BigBytes = QByteArray(10 << 20, 'b');
const QByteArray PackBytes[] = {QByteArray(1 << 20, 'a'), QByteArray(1 << 20, 'b'),
                                QByteArray(1 << 20, 'c')};

// What the drag says it is asked for and answers (its debug output), kept out of the test's log.
QStringList dragLog;
QtMessageHandler formerHandler = nullptr;

// Whether the drag has said that its extraction ended, for a thread of the test's own.
std::atomic<bool> extractedLogged = false;

void keepDragLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && std::strcmp(context.category, "veltrane.drag") == 0) {
        dragLog << message;
        if (message.startsWith(u"extracted:"_s))
            extractedLogged = true;
    } else {
        formerHandler(type, context, message);
    }
}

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
    QLoggingCategory::setFilterRules(u"veltrane.drag.debug=true"_s);
    formerHandler = qInstallMessageHandler(keepDragLog);
}

void tst_DragOut::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid() && m_runtime->isValid());
    m_formerTemp = qgetenv("TMPDIR");
    m_formerRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
    // A folder of the user's own that only the user may enter, as a session's is.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    m_targetFolder = m_temp->filePath(u"target"_s);
    QVERIFY(QDir().mkdir(m_targetFolder));
    m_lines.clear();
    dragLog.clear();
}

void tst_DragOut::cleanup()
{
    f.reset();
    // Whatever happened, the run's folder goes with the window.
    QCOMPARE(dirListing(m_runtime->path()).filter(u"veltrane-"_s), QStringList());
    if (m_target) {
        m_target->kill();
        m_target->waitForFinished();
        m_target.reset();
    }
    qputenv("TMPDIR", m_formerTemp);
    qputenv("XDG_RUNTIME_DIR", m_formerRuntime);
    m_temp.reset();
    m_runtime.reset();
}

void tst_DragOut::openArchive(const ListedDragLimit &limit)
{
    f = std::make_unique<WindowFixture>(QString(), builtDecoder(), limit);
    QVERIFY(f->complete());
    QVERIFY(ArcWriter()
                    .entry("readme.txt", "hello")
                    .entry("data\\maps\\forest\\level1.map", MapBytes)
                    .entry("data\\big.bin", BigBytes)
                    .entry("pack\\a.bin", PackBytes[0])
                    .entry("pack\\b.bin", PackBytes[1])
                    .entry("pack\\c.bin", PackBytes[2])
                    .writeTo(f->path(u"game.arc"_s)));
    f->window->move(0, 0);
    f->window->show();
    // Keys go to the window the drag starts in, as on a desktop, not to the one under the
    // pointer, as on a bare X server.
    f->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
    f->open(f->path(u"game.arc"_s));
    QCOMPARE(f->entryList->count(), 6);
}

bool tst_DragOut::startTarget(const QString &asks, const QString &folder, bool slow)
{
    m_target = std::make_unique<QProcess>();
    m_target->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_target.get(), &QProcess::readyReadStandardOutput, this, [this] {
        while (m_target->canReadLine()) {
            m_lines << QString::fromUtf8(m_target->readLine()).trimmed();
            // The progress dialog of the copy has come and gone: as a window manager would,
            // the focus goes back to the window.
            if (m_lines.last().startsWith(u"read"_s) && f && f->window)
                f->window->activateWindow();
        }
    });
    QStringList arguments{u"--asks="_s + asks, folder, QString::number(TargetAt.x()),
                          QString::number(TargetAt.y())};
    if (slow)
        arguments.prepend(u"--slow"_s);
    m_target->start(QStringLiteral(DROP_TARGET), arguments);
    if (!m_target->waitForStarted())
        return false;
    // The target is on screen once its window has a name xdotool finds.
    QProcess search;
    search.start(m_xdotool, {u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s,
                             u"^Drop target$"_s});
    return search.waitForFinished(20000) && search.exitCode() == 0;
}

bool tst_DragOut::dragRow(int row, Ending ending)
{
    return dragFrom(f->entryList->viewport()->mapToGlobal(f->rowCenter(row)), ending);
}

bool tst_DragOut::dragFrom(QPoint from, Ending ending)
{
    const QPoint to = ending == ReleasedOverNoTarget ? QPoint(600, 700) : OverTheTarget;
    auto point = [](QPoint at) { return QStringList{QString::number(at.x()), QString::number(at.y())}; };
    QStringList moves = QStringList{u"mousemove"_s} + point(from) + QStringList{u"mousedown"_s, u"1"_s}
            + QStringList{u"mousemove"_s} + point(from + QPoint(6, 0)) + QStringList{u"mousemove"_s}
            + point(from + QPoint(30, 0)) + QStringList{u"sleep"_s, u"0.3"_s, u"mousemove"_s}
            + point(OverTheTarget) + QStringList{u"sleep"_s, u"0.3"_s, u"mousemove"_s}
            + point(OverTheTarget + QPoint(10, 10)) + QStringList{u"sleep"_s, u"0.3"_s, u"mousemove"_s}
            + point(to) + QStringList{u"sleep"_s, u"0.6"_s};
    if (ending == CancelledOverTheTarget)
        moves += QStringList{u"key"_s, u"Escape"_s, u"sleep"_s, u"0.3"_s};
    moves += QStringList{u"mouseup"_s, u"1"_s};
    QProcess mouse;
    mouse.start(m_xdotool, moves);
    return mouse.waitForStarted()
            && QTest::qWaitFor([&] { return mouse.state() == QProcess::NotRunning; }, 30000);
}

bool tst_DragOut::targetSaid(const QString &line, int timeout)
{
    return QTest::qWaitFor([&] { return m_lines.contains(line); }, timeout);
}

QStringList tst_DragOut::dragFolders() const
{
    const QStringList runs = QDir(m_runtime->path()).entryList({u"veltrane-*"_s}, QDir::Dirs);
    return runs.size() == 1 ? dirListing(m_runtime->filePath(runs.front())) : QStringList();
}

void tst_DragOut::deliversAsTheTargetAsks_data()
{
    QTest::addColumn<QString>("asks");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QStringList>("said");

    const QStringList listed{u"entered"_s, u"read 1"_s, u"level1.map"_s, u"dropped"_s};
    QTest::newRow("a list asked for at the drop (Qt programs)") << u"drop"_s << true << listed;
    QTest::newRow("a list asked for as the drag comes over, copied at the drop (PCManFM)")
            << u"motion"_s << true << listed;
    QTest::newRow("a list asked for as the drag comes over and again at the drop (Thunar)")
            << u"both"_s << true
            << QStringList{u"entered"_s, u"read 1"_s, u"read 1"_s, u"level1.map"_s, u"dropped"_s};
    QTest::newRow("saved by the tool into the target's folder (direct save)")
            << u"save"_s << false << QStringList{u"entered"_s, u"saved S"_s, u"dropped"_s};
}

// The one file of a folder arrives as that file, whichever way the target takes it; the files
// the target is given go once it has read them.
void tst_DragOut::deliversAsTheTargetAsks()
{
    QFETCH(QString, asks);
    QFETCH(bool, listed);
    QFETCH(QStringList, said);
    openArchive(listed ? ListedDragLimit{} : ListedDragLimit{0, 0});
    QVERIFY(startTarget(asks, m_targetFolder));
    if (asks == u"motion"_s) {
        connect(m_target.get(), &QProcess::readyReadStandardOutput, m_target.get(), [this] {
            // The drag over the target, for a person to look at, once it has drawn what it read.
            if (m_lines.endsWith(u"read 1"_s))
                QTimer::singleShot(150, m_target.get(), [] { screenshot(u"dragout-over.png"_s); });
        });
    }
    QVERIFY(dragRow(1));
    QVERIFY(targetSaid(u"dropped"_s));
    QVERIFY(f->copyEnded());
    QCOMPARE(m_lines, said);
    QCOMPARE(dirListing(m_targetFolder), QStringList{u"level1.map"_s});
    QCOMPARE(fileContents(m_targetFolder + u"/level1.map"_s), MapBytes);
    QVERIFY(f->messages.failures.empty());
    QCOMPARE(f->messages.informations, QStringList());
    // Read by the target, the drag's files go at once.
    QVERIFY(QTest::qWaitFor([&] { return dragFolders().isEmpty(); }, 10000));
    if (asks == u"motion"_s)
        screenshot(u"dragout-dropped.png"_s);
}

void tst_DragOut::directSaveAmongSettingsAsksFirst_data()
{
    QTest::addColumn<bool>("anyway");

    QTest::newRow("saved when the user says so") << true;
    QTest::newRow("not saved when the user says no") << false;
}

// Saved by the tool into a folder where programs take their settings from, the entries are
// written only once the user has said so, as with "Extract to…".
void tst_DragOut::directSaveAmongSettingsAsksFirst()
{
    QFETCH(bool, anyway);
    openArchive({0, 0});
    const QString settings = f->path(u"home/.config"_s);
    QVERIFY(QDir().mkpath(settings));
    f->messages.extractAnyway = anyway;
    QVERIFY(startTarget(u"save"_s, settings));
    QVERIFY(dragRow(1));
    QVERIFY(targetSaid(u"dropped"_s));
    QVERIFY(QTest::qWaitFor([&] { return !f->messages.questions.isEmpty(); }));
    QVERIFY(f->copyEnded());
    QVERIFY2(f->messages.questions.front().contains(u"\\level1.map"_s),
             qPrintable(f->messages.questions.front()));
    QCOMPARE(dirListing(settings), anyway ? QStringList{u"level1.map"_s} : QStringList());
    QVERIFY(f->messages.failures.empty());
}

void tst_DragOut::endsWithoutADrop_data()
{
    QTest::addColumn<QString>("asks");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QStringList>("said");

    QTest::newRow("cancelled with Escape over a target that has read the list")
            << u"motion"_s << CancelledOverTheTarget << QStringList{u"entered"_s, u"read 1"_s};
    QTest::newRow("cancelled with Escape over a target that reads at the drop")
            << u"drop"_s << CancelledOverTheTarget << QStringList{u"entered"_s};
    QTest::newRow("released where no window takes it")
            << u"motion"_s << ReleasedOverNoTarget << QStringList{u"entered"_s, u"read 1"_s};
}

// Nothing arrives, nothing is said, and the drag's files go.
void tst_DragOut::endsWithoutADrop()
{
    QFETCH(QString, asks);
    QFETCH(Ending, ending);
    QFETCH(QStringList, said);
    openArchive();
    QVERIFY(startTarget(asks, m_targetFolder));
    QVERIFY(dragRow(1, ending));
    QVERIFY(f->copyEnded());
    QVERIFY(QTest::qWaitFor([&] { return dragFolders().isEmpty(); }, 10000));
    QCOMPARE(m_lines, said);
    QCOMPARE(dirListing(m_targetFolder), QStringList());
    QVERIFY(f->messages.failures.empty());
}

// A target that asks at the drop waits for its answer until the files are complete, while the
// window goes on; it is answered as soon as they are.
void tst_DragOut::listWaitsAtTheDropForTheFiles()
{
    openArchive();
    QVERIFY(startTarget(u"drop"_s, m_targetFolder));
    f->copy.holdAt(0, 0);
    QVERIFY(dragRow(1));
    QVERIFY(QTest::qWaitFor([&] {
        return !dragLog.filter(u"request for \"text/uri-list\""_s).filter(u"while dropped"_s).isEmpty();
    }));
    QVERIFY(f->copy.holding());
    QVERIFY(!f->openButton->isEnabled());
    QCOMPARE(m_lines, QStringList{u"entered"_s});
    f->copy.release();
    QVERIFY(targetSaid(u"dropped"_s));
    QCOMPARE(m_lines, (QStringList{u"entered"_s, u"read 1"_s, u"level1.map"_s, u"dropped"_s}));
    QCOMPARE(fileContents(m_targetFolder + u"/level1.map"_s), MapBytes);
    QVERIFY(f->copyEnded());
    QVERIFY(f->messages.failures.empty());
}

// A target that copies the list it was given as the drag came over it, at once, finds nothing
// while the files are not ready: never a part of them. The window says so, and stops.
void tst_DragOut::targetThatCopiedBeforeTheFilesWereReadyIsToldOf()
{
    openArchive();
    QVERIFY(startTarget(u"motion"_s, m_targetFolder));
    f->copy.holdAt(0, 0);
    QVERIFY(dragRow(1));
    QVERIFY(targetSaid(u"dropped"_s));
    QVERIFY(f->copyEnded());
    QCOMPARE(m_lines.size(), 4);
    QVERIFY2(m_lines[2].startsWith(u"missing "_s), qPrintable(m_lines.join(u'|')));
    QCOMPARE(dirListing(m_targetFolder), QStringList());
    QVERIFY(QTest::qWaitFor([&] { return !f->messages.failures.empty(); }));
    QCOMPARE(f->messages.failures.front().number, int(DropNotReady));
    QVERIFY(f->messages.failures.front().description.contains(u"before they were ready"_s));
    QVERIFY(dragFolders().isEmpty());
}

// A direct save into a place that is no folder of this computer: the target gets a refusal,
// never data, and the window names the place, never the run's folder.
void tst_DragOut::refusesADirectSaveIntoNoFolder()
{
    openArchive({0, 0});
    const QString missing = m_temp->filePath(u"gone/away"_s);
    QVERIFY(startTarget(u"save"_s, missing));
    QVERIFY(dragRow(1));
    QVERIFY(targetSaid(u"dropped"_s));
    QCOMPARE(m_lines, (QStringList{u"entered"_s, u"saved E"_s, u"dropped"_s}));
    QVERIFY(QTest::qWaitFor([&] { return !f->messages.failures.empty(); }));
    const Failure &failure = f->messages.failures.front();
    QCOMPARE(failure.number, int(DropPlaceRefused));
    QVERIFY2(failure.description.contains(u"which is not a folder on this computer"_s),
             qPrintable(failure.description));
    QVERIFY(failure.description.contains(missing));
    QVERIFY(!failure.description.contains(u"veltrane-"_s));
    QVERIFY(f->openButton->isEnabled());
    QCOMPARE(dirListing(m_temp->path()).filter(u"gone"_s), QStringList());
}

// A target refused as the drag comes over it, which asks again at each move while it has no
// files (PCManFM), is sent no position of the tool's own after a refusal: it asks as often as
// the pointer moves, not in a loop of its own answers. The drag's extraction is cancelled, in
// its progress dialog, before the drag comes over the target; a thread of the test's own does
// that and moves the pointer on, as the window's thread is in the drag's event loop meanwhile,
// which runs no timers.
void tst_DragOut::targetRefusedAsTheDragMovesIsNotMadeToAskAgain()
{
    openArchive();
    QVERIFY(startTarget(u"motion"_s, m_targetFolder));
    f->copy.holdAt(0, 0);
    const QPoint from = f->entryList->viewport()->mapToGlobal(f->rowCenter(1));
    auto point = [](QPoint at) { return QStringList{QString::number(at.x()), QString::number(at.y())}; };
    const QStringList start = QStringList{u"mousemove"_s} + point(from) + QStringList{u"mousedown"_s, u"1"_s}
            + QStringList{u"mousemove"_s} + point(from + QPoint(6, 0)) + QStringList{u"mousemove"_s}
            + point(from + QPoint(30, 0)) + QStringList{u"sleep"_s, u"0.3"_s, u"mousemove"_s}
            + point(from + QPoint(60, 0));
    const QStringList rest = QStringList{u"mousemove"_s} + point(OverTheTarget)
            + QStringList{u"sleep"_s, u"0.3"_s, u"mousemove"_s} + point(OverTheTarget + QPoint(10, 10))
            + QStringList{u"sleep"_s, u"0.3"_s, u"mousemove"_s} + point(OverTheTarget)
            + QStringList{u"sleep"_s, u"0.3"_s, u"mouseup"_s, u"1"_s};
    extractedLogged = false;
    std::jthread user([&](std::stop_token stop) {
        QProcess::execute(m_xdotool, start);
        while (!f->copy.holding() && !stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QMetaObject::invokeMethod(f->window.get(), [&] {
            f->window->findChild<QProgressDialog *>()->findChild<QPushButton *>()->click();
        }, Qt::QueuedConnection);
        while (!extractedLogged && !stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QProcess::execute(m_xdotool, rest);
    });
    QVERIFY(targetSaid(u"dropped"_s, 30000));
    user.join();
    QVERIFY2(m_lines.contains(u"read 0"_s), qPrintable(m_lines.join(u'|')));
    QVERIFY2(m_lines.count(u"read 0"_s) <= 6, qPrintable(m_lines.join(u'|')));
    QCOMPARE(dirListing(m_targetFolder), QStringList());
    QVERIFY(dragFolders().isEmpty());
    QVERIFY(f->messages.failures.empty());
}

void tst_DragOut::dragThatWouldGiveNothingSaysWhyAndDoesNotStart_data()
{
    QTest::addColumn<bool>("changeArchive");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("detail");

    QTest::newRow("entries that Extract refuses") << false << int(EntriesNotExtracted)
            << u"1 of 1 dragged entries could not be dropped"_s << u"maps\\..\\..\\evil.txt"_s;
    QTest::newRow("an archive changed since it was listed")
            << true << int(ArchiveChanged) << Says::ChangedSinceListed << QString();
}

// Entries that Extract refuses are not dragged, and the entries of an archive that has changed
// since it was listed are none: where nothing is left, no drag starts, and the window says why.
void tst_DragOut::dragThatWouldGiveNothingSaysWhyAndDoesNotStart()
{
    QFETCH(bool, changeArchive);
    QFETCH(int, number);
    QFETCH(QString, says);
    QFETCH(QString, detail);
    f = std::make_unique<WindowFixture>();
    QVERIFY(ArcWriter().entry("maps\\..\\..\\evil.txt", "evil").entry("fine.txt", "fine")
                    .writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    if (changeArchive)
        QVERIFY(ArcWriter().entry("other.txt", "other").writeTo(f->path(u"game.arc"_s)));
    f->setCurrentRow(changeArchive ? 1 : 0);
    emit f->entryList->rowDragged();
    QCOMPARE(f->messages.failures.size(), std::size_t(1));
    const Failure &failure = f->messages.failures.front();
    QCOMPARE(failure.number, number);
    QVERIFY2(failure.description.contains(says), qPrintable(failure.description));
    if (!detail.isEmpty()) {
        QVERIFY(failure.description.contains(Says::LeadsOut));
        QVERIFY(failure.description.endsWith(u"Nothing was dropped."_s));
        QVERIFY(f->messages.details.front().contains(detail));
    }
    QVERIFY(f->openButton->isEnabled());
    QCOMPARE(dirListing(m_runtime->path()), QStringList());
}

void tst_DragOut::closingDuringADragsExtractionIsSafe_data()
{
    QTest::addColumn<QString>("asks");
    QTest::addColumn<int>("row");
    QTest::addColumn<qint64>("heldAt");
    QTest::addColumn<QString>("closeOnceSaid");
    QTest::addColumn<QString>("saidAfter");

    QTest::newRow("while the target waits at the drop for the files")
            << u"drop"_s << 1 << qint64(0) << u"entered"_s << u"read 0"_s;
    QTest::newRow("while the drag is over a target that has read the list")
            << u"motion"_s << 1 << qint64(0) << u"read 1"_s << QString();
    QTest::newRow("while the tool saves into the target's folder, in the middle of a file")
            << u"save"_s << 2 << qint64(4 << 20) << u"saved S"_s << QString();
}

// The window closed at a pause point of a drag's extraction: the extraction stops, the target
// is refused what it waits for, no file is left half-written, and the drag's files go.
void tst_DragOut::closingDuringADragsExtractionIsSafe()
{
    QFETCH(QString, asks);
    QFETCH(int, row);
    QFETCH(qint64, heldAt);
    QFETCH(QString, closeOnceSaid);
    QFETCH(QString, saidAfter);
    openArchive(asks == u"save"_s ? ListedDragLimit{0, 0} : ListedDragLimit{});
    QVERIFY(startTarget(asks, m_targetFolder));
    f->copy.holdAt(0, heldAt);
    bool closed = false;
    QTimer holding;
    connect(&holding, &QTimer::timeout, this, [&] {
        if (!closed && m_lines.contains(closeOnceSaid) && f->copy.holding()) {
            closed = true;
            f->window->close();
        }
    });
    holding.start(20);
    QVERIFY(dragRow(row));
    QVERIFY(QTest::qWaitFor([&] { return closed; }, 20000));
    QVERIFY(!f->window->isVisible());
    if (!saidAfter.isEmpty())
        QVERIFY(targetSaid(saidAfter));
    QVERIFY(targetSaid(u"dropped"_s));
    QVERIFY(f->copy.held());
    // Nothing half-written, in the target's folder or as a temporary file.
    const QStringList arrived = dirListing(m_targetFolder);
    QVERIFY2(arrived.isEmpty(), qPrintable(arrived.join(u' ')));
    QVERIFY(dragFolders().isEmpty());
    f->window.reset();
    QVERIFY(f->messages.failures.empty());
}

// Closed right after a drop of several files, while the target is still copying them, the tool
// keeps the files until the target has read them all, and then removes them.
void tst_DragOut::filesOutliveTheWindowUntilTheTargetHasReadThem()
{
    openArchive();
    QVERIFY(startTarget(u"drop"_s, m_targetFolder, true));
    f->window->findChild<QAction *>(u"indexAction"_s)->trigger();
    auto *index = f->window->findChild<QWidget *>(u"indexWindow"_s);
    QVERIFY(index);
    index->move(0, 450);
    QVERIFY(QTest::qWaitForWindowExposed(index));
    auto *table = index->findChild<QTableView *>(u"indexTable"_s);
    QVERIFY(table);
    // The three entries of "pack", which arrive as its three files.
    for (const int row : {3, 4, 5})
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    index->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(index));
    QVERIFY(dragFrom(table->viewport()->mapToGlobal(
            table->visualRect(table->model()->index(4, 1)).center())));
    QVERIFY(targetSaid(u"read 3"_s));
    QVERIFY(f->copyEnded());
    f->window->close();
    f->window.reset();
    QVERIFY(!m_lines.contains(u"dropped"_s));
    f->dragFolders.waitUntilRead(std::chrono::seconds(20));
    QVERIFY(dragFolders().isEmpty());
    QVERIFY(targetSaid(u"dropped"_s));
    QCOMPARE(m_lines, (QStringList{u"entered"_s, u"read 3"_s, u"a.bin"_s, u"b.bin"_s, u"c.bin"_s,
                                   u"dropped"_s}));
    for (int i = 0; i < 3; ++i) {
        const QString name = QString(QChar(u'a' + i)) + u".bin"_s;
        QCOMPARE(fileContents(m_targetFolder + u'/' + name), PackBytes[i]);
    }
}

QTEST_MAIN(tst_DragOut)
#include "tst_dragout.moc"
