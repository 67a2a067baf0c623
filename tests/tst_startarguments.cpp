#include "arcwriter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The built tool's command line, read as given: Qt takes none of it. --help and --version print
// and end; a file named like one of Qt's options opens; "--" ends the options; what is no file
// opens nothing and says so. The windows are looked at on a real X display, with xdotool.
class tst_StartArguments final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void printsAndEnds_data();
    void printsAndEnds();
    void opensTheFileNamed_data();
    void opensTheFileNamed();
    void opensNothingThatIsNoFile_data();
    void opensNothingThatIsNoFile();

private:
    // Starts the tool in the test's folder, waits until windows of title come up, as many as
    // count, and ends it; false where they did not come within a minute.
    bool windowsComeUp(const QStringList &arguments, const QString &title, int count,
                       const QStringList &keys = {});
    QString xdotool(const QStringList &arguments);

    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

const QString Tool = QFile::decodeName(VELTRANE_EXE);
const QString WindowTitle = u"^Veltrane PC ARC Extractor$"_s;

} // namespace

void tst_StartArguments::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_StartArguments::printsAndEnds_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("says");
    const QString usage = u"Usage: veltrane [options] [ARCHIVE]"_s;
    QTest::newRow("--help") << QStringList{u"--help"_s} << usage;
    QTest::newRow("-h") << QStringList{u"-h"_s} << usage;
    QTest::newRow("--help after a file's name") << QStringList{u"game.arc"_s, u"--help"_s} << usage;
    QTest::newRow("--version") << QStringList{u"--version"_s} << u"Veltrane PC ARC Extractor 1."_s;
}

// Printed for whoever started the tool, which then ends without a window: from a prompt, its
// output; on Windows, a windowed program, the same where its output goes to a file or a pipe.
void tst_StartArguments::printsAndEnds()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    QProcess tool;
    tool.start(Tool, arguments);
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY2(output.startsWith(says), qPrintable(output));
}

void tst_StartArguments::opensTheFileNamed_data()
{
    QTest::addColumn<QString>("file");  // the archive's name in the test folder
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-reverse") << u"-reverse"_s << QStringList{u"-reverse"_s};
    QTest::newRow("-style") << u"-style"_s << QStringList{u"-style"_s};
    QTest::newRow("-platform") << u"-platform"_s << QStringList{u"-platform"_s};
    QTest::newRow("--help after --") << u"--help"_s << QStringList{u"--"_s, u"--help"_s};
    QTest::newRow("-- before a plain name") << u"game.arc"_s << QStringList{u"--"_s, u"game.arc"_s};
}

// Listed in the window: the first entry's preview, opened from the list as a user does, is
// titled with the archive's file name.
void tst_StartArguments::opensTheFileNamed()
{
#ifdef Q_OS_WIN
    QSKIP("The zip's check starts the tool with such a file under Wine (check_windows_zip.sh)");
#else
    QFETCH(QString, file);
    QFETCH(QStringList, arguments);
    // Two entries: End and Home then select the first, whatever row is current.
    QVERIFY(ArcWriter().entry("readme.txt", "hello").entry("more.txt", "more").writeTo(m_dir->filePath(file)));
    QVERIFY2(windowsComeUp(arguments, u"readme\\.txt — %1$"_s.arg(file), 1,
                           {u"End"_s, u"Home"_s, u"Return"_s}),
             "the preview of the archive's first entry did not come up");
#endif
}

void tst_StartArguments::opensNothingThatIsNoFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("a missing file") << QStringList{u"missing.arc"_s};
    QTest::newRow("an option of Qt's, no file") << QStringList{u"-reverse"_s};
    QTest::newRow("an option of Qt's with its value") << QStringList{u"-style"_s, u"fusion"_s};
    QTest::newRow("--version after --") << QStringList{u"--"_s, u"--version"_s};
}

// The window comes up with a message box over it, titled as the window is.
void tst_StartArguments::opensNothingThatIsNoFile()
{
#ifdef Q_OS_WIN
    QSKIP("Windows are looked at with xdotool, on X11");
#else
    QFETCH(QStringList, arguments);
    QVERIFY2(windowsComeUp(arguments, WindowTitle, 2), "no message box came up over the window");
#endif
}

QString tst_StartArguments::xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(u"xdotool"_s), arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool tst_StartArguments::windowsComeUp(const QStringList &arguments, const QString &title,
                                       int count, const QStringList &keys)
{
#ifdef Q_OS_WIN
    Q_UNUSED(arguments);
    Q_UNUSED(title);
    Q_UNUSED(count);
    Q_UNUSED(keys);
    return false;
#else
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty() || !qEnvironmentVariableIsSet("DISPLAY"))
        qFatal("xdotool and an X display are needed: the test runs under xvfb-run");
    QProcess tool;
    tool.setWorkingDirectory(m_dir->path());
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(Tool, arguments);
    if (!tool.waitForStarted())
        return false;
    const QString pid = QString::number(tool.processId());
    const QDeadlineTimer minute(60000);
    const auto windows = [&](const QString &name) {
        const QString found = xdotool({u"search"_s, u"--all"_s, u"--pid"_s, pid,
                                       u"--onlyvisible"_s, u"--name"_s, name});
        return found.isEmpty() ? QStringList() : found.split(u'\n');
    };
    bool up = false;
    QDeadlineTimer nextKeys;
    while (!up && !minute.hasExpired() && tool.state() == QProcess::Running) {
        up = windows(title).size() >= count;
        // Its window, focused as a window manager would when it comes up, then the keys; again
        // while they have not had their effect, which a window that is only just up may miss.
        const QStringList main = windows(WindowTitle);
        if (!up && !keys.isEmpty() && !main.isEmpty() && nextKeys.hasExpired()) {
            xdotool(QStringList{u"windowfocus"_s, u"--sync"_s, main.front(), u"key"_s} + keys);
            nextKeys.setRemainingTime(1000);
        }
        if (!up)
            QTest::qWait(100);
    }
    // Closed as the system closes it at a logout; QProcess signals only a process still running.
    tool.terminate();
    tool.waitForFinished(30000);
    return up;
#endif
}

QTEST_GUILESS_MAIN(tst_StartArguments)
#include "tst_startarguments.moc"
