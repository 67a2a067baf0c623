#include "core/extract/ownfiles.h"
#include "core/platform/folder.h"
#include "core/platform/paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

// What the built tool opens or looks up in its own folder while it starts: traced by strace,
// every call that takes a file name (a lookup of a missing file counts: an extraction could
// make it), on a real X display. Each such path must be one that an extraction into that folder
// refuses to make. A copy of the tool starts in a folder where an archive has left what Qt
// would read there; the start must come up and still look only where extraction refuses. And
// the start leaves nothing running once the tool has ended. The tool gets an environment of the
// test's own, never the developer's desktop session. Built with VELTRANE_FOLDER, the tool is
// the Linux folder's, copied with all of that folder.
class tst_StartupFiles final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startLooksOnlyWhereExtractionRefuses_data();
    void startLooksOnlyWhereExtractionRefuses();
    void startLeavesNothingRunning_data();
    void startLeavesNothingRunning();
    void startTakesNoLoggingRulesFromTheUsersSettings();

private:
    // Starts program under `strace -f` with straceOptions, writing its log to log, waits for
    // its window, closes it as the system does at a logout (SIGTERM), and waits for the trace
    // to end: strace ends once the tool and every process it started have ended. The tool's
    // error output goes to errorLog where one is named.
    void traceStart(const QString &program, const QStringList &straceOptions,
                    const QProcessEnvironment &environment, const QString &log,
                    const QString &errorLog = QString());

    QString m_strace;
    QString m_xdotool;
};

namespace {

const QString WindowTitle = u"Veltrane PC ARC Extractor"_s;

struct PlantedFile
{
    QString path;  // relative to the program folder
    QByteArray content;
};

// One path the traced start named, and whether it was opened as a folder.
struct Lookup
{
    QString path;
    bool asFolder = false;
};

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool plant(const QString &folder, const PlantedFile &planted)
{
    const QString path = folder + u'/' + planted.path;
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
            && file.write(planted.content) == planted.content.size();
}

// The paths in a log of `strace -f -y`: the file name a call takes first, and every one
// after a folder's descriptor, which -y spells out as the folder's path (AT_FDCWD as the
// current folder's). A name without a folder before it is relative to startFolder.
QList<Lookup> tracedLookups(const QString &log, const QString &startFolder)
{
    static const QRegularExpression first(
            uR"re(^\d+ +\w+\((?:(?:AT_FDCWD|\d+)<([^>]*)>, )?"((?:[^"\\]|\\.)*)")re"_s);
    static const QRegularExpression afterFolder(
            uR"re((?:AT_FDCWD|\d+)<([^>]*)>, "((?:[^"\\]|\\.)*)")re"_s);
    QList<Lookup> lookups;
    const auto add = [&](const QString &folder, const QString &name, const QString &line) {
        const QString base = folder.isEmpty() ? startFolder : folder;
        const QString path = QDir::isAbsolutePath(name) ? name : base + u'/' + name;
        lookups.append({QDir::cleanPath(path), line.contains(u"O_DIRECTORY"_s)});
    };
    for (const QString &line : QString::fromUtf8(fileContent(log)).split(u'\n')) {
        const QRegularExpressionMatch call = first.match(line);
        if (!call.hasMatch())
            continue;
        add(call.captured(1), call.captured(2), line);
        auto more = afterFolder.globalMatch(line, call.capturedEnd());
        while (more.hasNext()) {
            const QRegularExpressionMatch pair = more.next();
            add(pair.captured(1), pair.captured(2), line);
        }
    }
    return lookups;
}

// Why an extraction into programFolder may not make what the lookup named; empty when it may.
// Only the first name below the folder decides: deeper down, nothing is refused.
std::optional<QString> refusal(const OwnFiles &own, const QString &folder,
                               const FileStamp &programFolder, const QStringList &names,
                               bool asFolder)
{
    const OwnFiles::InFolder in = own.inFolder(programFolder, OwnFiles::pathKey(folder));
    if (names.size() > 1 || asFolder)
        return own.refusesFolder(programFolder, in, names.first());
    return own.refusesFile(in, names.first(), std::nullopt);
}

// What the tool gets at its start, as on a machine with no desktop session: the tests' X
// display and nothing of the developer's session; runtimeFolder, empty, as its runtime folder.
QProcessEnvironment toolEnvironment(const QString &runtimeFolder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QT_QPA_PLATFORM"_s);  // the display's own platform, as a user has
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtimeFolder);
    return environment;
}

} // namespace

Q_DECLARE_METATYPE(PlantedFile)

void tst_StartupFiles::initTestCase()
{
    m_strace = QStandardPaths::findExecutable(u"strace"_s);
    m_xdotool = QStandardPaths::findExecutable(u"xdotool"_s);
    QVERIFY2(!m_strace.isEmpty() && !m_xdotool.isEmpty(),
             "strace and xdotool are missing: scripts/install-deps --test installs them");
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"),
             "no X display: the test runs under xvfb-run (scripts/install-deps --test)");
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(m_strace, {u"-qq"_s, u"-e"_s, u"trace=none"_s, u"true"_s});
    if (!probe.waitForFinished() || probe.exitCode() != 0)
        QSKIP(qPrintable(u"strace cannot trace a process here (no ptrace in a container?): "_s
                         + QString::fromLocal8Bit(probe.readAll()).trimmed()));
}

void tst_StartupFiles::startLooksOnlyWhereExtractionRefuses_data()
{
    QTest::addColumn<QList<PlantedFile>>("planted");
    // A plugin whose code would run when Qt loaded it from where the archive put it.
    const QByteArray plugin = fileContent(QLibraryInfo::path(QLibraryInfo::PluginsPath)
                                          + u"/imageformats/libqgif.so"_s);
    QVERIFY(!plugin.isEmpty());
    const QByteArray pluginsOfTheArchive = "[Paths]\nPlugins=data/qtplugins\n";
    const PlantedFile pluginOfTheArchive{u"data/qtplugins/imageformats/libqgif.so"_s, plugin};

    QTest::newRow("nothing") << QList<PlantedFile>{};
    QTest::newRow("qt6.conf naming the archive's plugin folder")
            << QList<PlantedFile>{{u"qt6.conf"_s, pluginsOfTheArchive}, pluginOfTheArchive};
    QTest::newRow("qt.conf naming the archive's plugin folder")
            << QList<PlantedFile>{{u"qt.conf"_s, pluginsOfTheArchive}, pluginOfTheArchive};
    QTest::newRow("qt6.conf naming a missing plugin folder")
            << QList<PlantedFile>{{u"qt6.conf"_s, "[Paths]\nPlugins=/nonexistent\n"}};
    QTest::newRow("a plugin in imageformats")
            << QList<PlantedFile>{{u"imageformats/libqgif.so"_s, plugin}};
}

void tst_StartupFiles::startLooksOnlyWhereExtractionRefuses()
{
    QFETCH(QList<PlantedFile>, planted);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString folder = QDir(work.filePath(u"program"_s)).absolutePath();
    const QString program = folder + u"/veltrane"_s;
    QVERIFY(QDir().mkpath(folder));
#ifdef VELTRANE_FOLDER
    // The Linux folder, whole: the tool with its libraries and plugins beside it.
    QCOMPARE(QProcess::execute(u"cp"_s, {u"-a"_s, QFile::decodeName(VELTRANE_FOLDER) + u"/."_s,
                                          folder}),
             0);
#else
    QVERIFY(QFile::copy(QFile::decodeName(VELTRANE_EXE), program));
#endif
    for (const PlantedFile &file : planted)
        QVERIFY2(plant(folder, file), qPrintable(file.path));

    const QString log = work.filePath(u"strace.log"_s);
    traceStart(program, {u"-y"_s, u"-e"_s, u"trace=%file"_s}, toolEnvironment(work.path()), log);
    if (QTest::currentTestFailed())
        return;

    const OwnFiles own(folder, QString(), FileStamp());
    Folder opened;
    FileStamp programFolder;
    QVERIFY(!opened.open(fileSystemPath(folder)) && !opened.stamp(programFolder));
    bool programTraced = false;
    QStringList lookedUp;
    QStringList notRefused;
    for (const Lookup &lookup : tracedLookups(log, folder)) {
        if (!lookup.path.startsWith(folder + u'/'))
            continue;
        // The executable is refused as a file the running tool has loaded, which this
        // process has not.
        if (lookup.path == program) {
            programTraced = true;
            continue;
        }
        const QString inFolder = lookup.path.mid(folder.size() + 1);
        // A planted folder is looked at through calls that do not say so.
        const bool asFolder = lookup.asFolder || QFileInfo(lookup.path).isDir();
        const QString shown = inFolder + (asFolder ? u"/"_s : QString());
        if (lookedUp.contains(shown))
            continue;
        lookedUp.append(shown);
        if (!refusal(own, folder, programFolder, inFolder.split(u'/'), asFolder))
            notRefused.append(shown);
    }
    qInfo("The start looked up in its folder: %s", qPrintable(lookedUp.join(u", "_s)));
    QVERIFY2(notRefused.isEmpty(),
             qPrintable(u"Extraction may write what the start looked up: "_s
                        + notRefused.join(u", "_s)));
    QVERIFY2(programTraced, "the trace does not show the start of the tool");
}

void tst_StartupFiles::traceStart(const QString &program, const QStringList &straceOptions,
                                  const QProcessEnvironment &environment, const QString &log,
                                  const QString &errorLog)
{
    QProcess traced;
    traced.setProcessChannelMode(errorLog.isEmpty() ? QProcess::ForwardedChannels
                                                    : QProcess::ForwardedOutputChannel);
    if (!errorLog.isEmpty())
        traced.setStandardErrorFile(errorLog);
    traced.setWorkingDirectory(QFileInfo(program).path());
    traced.setProcessEnvironment(environment);
    traced.start(m_strace, QStringList{u"-f"_s, u"-qq"_s} + straceOptions
                         + QStringList{u"-o"_s, log, u"--"_s, program});
    QVERIFY(traced.waitForStarted());

    // Once its window is up, the start is over: what Qt loads at a start it has looked up
    // before. The log coming to rest tells that the last of it has been written.
    QProcess window;
    window.start(m_xdotool, {u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s,
                             u"^%1$"_s.arg(WindowTitle), u"getwindowpid"_s});
    const QDeadlineTimer minute(60000);
    while (!window.waitForFinished(100) && traced.state() == QProcess::Running
           && !minute.hasExpired()) {
    }
    if (window.state() != QProcess::NotRunning) {
        window.kill();
        window.waitForFinished();
        traced.kill();
        traced.waitForFinished();
        QFAIL("the tool showed no window: it ended, or did not come up within a minute");
    }
    for (qint64 size = -1; size != QFileInfo(log).size();) {
        size = QFileInfo(log).size();
        QTest::qWait(500);
    }
    const pid_t pid = window.readAllStandardOutput().trimmed().toInt();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid, SIGTERM), 0);
    if (!traced.waitForFinished(30000)) {
        traced.kill();
        traced.waitForFinished();
        QFAIL("the trace did not end within 30 s of the tool's: a process the tool started "
              "still ran");
    }
}

void tst_StartupFiles::startLeavesNothingRunning_data()
{
    QTest::addColumn<bool>("busRunning");
    QTest::newRow("no session bus") << false;
    QTest::newRow("a session bus running") << true;
}

// The tool starts no process: not the session bus that libdbus would start where none runs,
// which would outlive it. Where one runs, it is the one the tool uses.
void tst_StartupFiles::startLeavesNothingRunning()
{
    QFETCH(bool, busRunning);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QProcessEnvironment environment = toolEnvironment(work.path());

    QProcess bus;
    const QString socket = work.filePath(u"bus"_s);
    if (busRunning) {
        const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        QVERIFY2(!daemon.isEmpty(), "dbus-daemon is missing: scripts/install-deps --test "
                                    "installs it");
        // A bus of the test's own, which starts no services. Its policy is the session bus's
        // own: without the rule that lets messages be received, the bus answers no call, and
        // the tool's start waits out libdbus's 25 s for the answer to its first.
        const QString config = work.filePath(u"bus.conf"_s);
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(u"<busconfig><type>session</type><listen>unix:path=%1</listen>"
                   u"<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   u"<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>"_s.arg(socket).toUtf8());
        file.close();
        bus.start(daemon, {u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s,
                           u"--config-file="_s + config});
        QVERIFY(bus.waitForReadyRead(10000));
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s,
                           QString::fromUtf8(bus.readLine().trimmed()));
    }

    const QString log = work.filePath(u"strace.log"_s);
    traceStart(QFile::decodeName(VELTRANE_EXE), {u"-e"_s, u"trace=execve,connect"_s},
               environment, log);
    if (bus.state() == QProcess::Running) {
        bus.terminate();
        bus.waitForFinished();
    }
    if (QTest::currentTestFailed())
        return;

    const QString trace = QString::fromUtf8(fileContent(log));
    const QStringList started = trace.split(u'\n').filter(u" execve("_s);
    QVERIFY2(started.size() == 1, qPrintable(u"The tool started programs:\n"_s
                                             + started.mid(1).join(u'\n')));
    if (busRunning) {
        QVERIFY2(trace.contains(u"sun_path=\"%1\""_s.arg(socket)),
                 "the tool did not connect to the session bus running");
    }
}

// An archive extracted into the user's settings folder may have left logging rules there, which
// Qt reads at every start: the tool's own rules come after them.
void tst_StartupFiles::startTakesNoLoggingRulesFromTheUsersSettings()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // What the window's painting does, which Qt tells of as soon as the window shows.
    QVERIFY(plant(work.path(), {u"config/QtProject/qtlogging.ini"_s,
                                "[Rules]\nqt.widgets.painting=true\n"}));
    QProcessEnvironment environment = toolEnvironment(work.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, work.filePath(u"config"_s));

    const QString errors = work.filePath(u"errors.txt"_s);
    traceStart(QFile::decodeName(VELTRANE_EXE), {u"-e"_s, u"trace=none"_s}, environment,
               work.filePath(u"strace.log"_s), errors);
    if (QTest::currentTestFailed())
        return;
    const QByteArray output = fileContent(errors);
    QVERIFY2(!output.contains("qt.widgets.painting"), output.constData());
}

QTEST_GUILESS_MAIN(tst_StartupFiles)
#include "tst_startupfiles.moc"
