#include "arcwriter.h"
#include "extractone.h"
#include "ondisk.h"
#include "core/platform/paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The tool's own files known by their names, in the spellings a file system that ignores case
// takes for them, where it cannot tell them by the files they are: on a FAT file system, which
// Linux mounts by loop or through FUSE (which gives each spelling a file of its own); on
// Windows, by the short 8.3 names.
class tst_OwnFilesByName final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusedOnACaseFreeFileSystem_data();
    void refusedOnACaseFreeFileSystem();
    void archiveByItsShortName();

private:
    // Mounts a new FAT file system at m_mount; why it cannot, or empty when it is mounted.
    QString mountFat();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_mount;
    QStringList m_unmount;  // the command that unmounts it, once mounted
};

namespace {

const QByteArray EntryBytes("what the archive would put there\n");
// Where the data of an archive's only entry starts: behind the header and its record.
constexpr int OnlyEntryOffset = 8 + 80;

// Runs program with arguments; its exit code, or -1 when it does not run to its end. said
// takes what it wrote to its standard error.
int run(const QString &program, const QStringList &arguments, QString *said = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (said)
        *said = QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput());
    return process.exitCode();
}

} // namespace

void tst_OwnFilesByName::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_mount = m_dir->filePath(u"fat"_s);
    QVERIFY(QDir().mkpath(m_mount));
}

void tst_OwnFilesByName::cleanup()
{
    if (!m_unmount.isEmpty() && run(m_unmount.front(), m_unmount.mid(1)) != 0)
        qFatal("cannot unmount %s", qPrintable(m_mount));
    m_unmount.clear();
    m_dir.reset();
}

QString tst_OwnFilesByName::mountFat()
{
#ifdef Q_OS_LINUX
    const QStringList sbin = {u"/usr/sbin"_s, u"/sbin"_s};
    const QString mkfs = QStandardPaths::findExecutable(u"mkfs.vfat"_s, sbin);
    if (mkfs.isEmpty())
        return u"mkfs.vfat is missing (scripts/install-deps --test installs dosfstools)"_s;
    const QString image = m_dir->filePath(u"fat.img"_s);
    QString said;
    if (run(mkfs, {u"-C"_s, image, u"65536"_s}, &said) != 0)
        return u"mkfs.vfat cannot make a FAT image: "_s + said.trimmed();
    // By loop where the kernel has vfat and the user may mount; else by FUSE.
    QString byLoop;
    if (run(QStandardPaths::findExecutable(u"mount"_s), {u"-o"_s, u"loop"_s, image, m_mount}, &byLoop) == 0) {
        m_unmount = {QStandardPaths::findExecutable(u"umount"_s), m_mount};
        return QString();
    }
    const QString fusefat = QStandardPaths::findExecutable(u"fusefat"_s);
    QString byFuse = u"fusefat is missing (scripts/install-deps --test installs it)"_s;
    if (!fusefat.isEmpty() && run(fusefat, {u"-o"_s, u"rw+"_s, image, m_mount}, &byFuse) == 0) {
        m_unmount = {QStandardPaths::findExecutable(u"fusermount"_s), u"-u"_s, m_mount};
        return QString();
    }
    return u"No FAT file system can be mounted here, neither by loop (%1) nor through FUSE (%2)"_s
            .arg(byLoop.trimmed(), byFuse.trimmed());
#else
    return u"A FAT file system is mounted on Linux only"_s;
#endif
}

void tst_OwnFilesByName::refusedOnACaseFreeFileSystem_data()
{
    QTest::addColumn<bool>("fromAbove");  // extracted into the folder above the tool's
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");       // 0: written

    for (const bool fromAbove : {false, true}) {
        const QString tool = fromAbove ? u"\\TOOL"_s : QString();
        const auto row = [&](const char *what) -> QTestData & {
            return QTest::newRow((what + QByteArray(fromAbove ? ", from above" : "")).constData())
                    << fromAbove;
        };
        row("the executable in capitals") << tool + u"\\VELTRANE"_s << int(OwnFileRefused);
        row("the executable in mixed case") << tool + u"\\Veltrane"_s << int(OwnFileRefused);
        row("the archive in capitals") << tool + u"\\SELF.ARC"_s << int(OutputIsArchive);
        row("another file is written") << tool + u"\\other.txt"_s << 0;
    }
}

// The tool runs from a FAT file system with its archive beside it; entries that name either in
// another spelling are refused, and both stay as they are.
void tst_OwnFilesByName::refusedOnACaseFreeFileSystem()
{
    QFETCH(bool, fromAbove);
    QFETCH(QString, name);
    QFETCH(int, error);
    if (const QString cannot = mountFat(); !cannot.isEmpty())
        QSKIP(qPrintable(cannot));
    const QString tool = m_mount + u"/tool"_s;
    QVERIFY(QDir().mkpath(tool));
    const QString executable = tool + u"/veltrane"_s;
    QVERIFY(QFile::copy(QFile::decodeName(EXTRACT_HELPER), executable));
    const QByteArray ownBytes = fileContents(executable);
    const QString archive = tool + u"/self.arc"_s;
    const ArcWriter writer = ArcWriter().entry("x", EntryBytes);
    QVERIFY(writer.writeTo(archive));
    const QByteArray archiveBytes = fileContents(archive);

    QString said;
    const int exitCode = run(executable,
                             {archive, name, QString::number(OnlyEntryOffset),
                              QString::number(EntryBytes.size()),
                              QDir::toNativeSeparators(fromAbove ? m_mount : tool)},
                             &said);
    if (error) {
        QCOMPARE(exitCode, 1);
        QVERIFY2(said.startsWith(u"Error %1\r\n"_s.arg(error)), qPrintable(said));
    } else {
        QVERIFY2(exitCode == 0, qPrintable(said));
        QCOMPARE(fileContents(tool + u"/other.txt"_s), EntryBytes);
    }
    QCOMPARE(fileContents(executable), ownBytes);
    QCOMPARE(fileContents(archive), archiveBytes);
}

// Windows also knows a file by its short 8.3 name, which the identity of the file tells
// where the file system does; the name tells anyway.
void tst_OwnFilesByName::archiveByItsShortName()
{
    const QString archive = m_dir->filePath(u"selfarchive.arc"_s);
    QVERIFY(ArcWriter().entry("x", EntryBytes).writeTo(archive));
    const QByteArray archiveBytes = fileContents(archive);
    const QString shortName = shortFileName(archive);
    if (shortName.isEmpty())
        QSKIP("This file system gives the archive no short name (Windows only, and not every volume)");

    const ExtractOutcome outcome = extractOne(
            {.archivePath = archive, .outputFolder = m_dir->path(), .programFolder = m_mount},
            {u'\\' + shortName, QString::number(OnlyEntryOffset),
             QString::number(EntryBytes.size())});
    const Failure *failure = std::get_if<Failure>(&outcome);
    QVERIFY2(failure, qPrintable(shortName));
    QCOMPARE(failure->number, int(OutputIsArchive));
    QCOMPARE(fileContents(archive), archiveBytes);
}

QTEST_GUILESS_MAIN(tst_OwnFilesByName)
#include "tst_ownfilesbyname.moc"
