#include "core/archive/indexload.h"
#include "arcwriter.h"
#include "ondisk.h"
#include "extractone.h"
#include "messages.h"
#include "core/platform/paths.h"
#include "core/platform/temporaryname.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

using namespace Qt::StringLiterals;

namespace {

const QByteArray EntryBytes("the entry's stored bytes\0\xFF\r\n", 28);

} // namespace

// What an archive and the files around the output folder can make an extraction do: nothing
// leads out of the folder, nothing replaces the archive or the tool itself, and an archive
// changed since it was listed is not read at the old offsets. Each row runs in a sandbox that
// holds the archive, the output folder "program" (also the program folder) and "outside".
class tst_Containment final : public QObject
{
    Q_OBJECT

public:
    // What happens to the archive between the load and Extract.
    enum ArchiveChange {
        Unchanged,
        ReplacedByAnother,
        Truncated,
        RewrittenInPlace,
        RewrittenKeepingItsTime,
    };
    Q_ENUM(ArchiveChange)

private slots:
    void init();
    void cleanup();
    void extracts_data();
    void extracts();
    void ownPlacesInAnySpelling_data();
    void ownPlacesInAnySpelling();
    void existingPluginFolderUnderAnyName();
    void linksMadeBeforeAreRefused_data();
    void linksMadeBeforeAreRefused();
    void longestNameIsReplacedTwice();
    void deepOutputFolder();
    void plantedTemporariesStay();

private:
    QString root(const QString &relative) const { return m_root->filePath(relative); }
    // Carries out one setup step; false when this system cannot make it.
    bool prepare(const QString &step);
    // Writes an archive of one entry and extracts size bytes of it into program as name.
    ExtractOutcome extractOnly(const QString &program, const QString &name,
                               qint64 size = EntryBytes.size());

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_skip;
    QStringList m_mounted;
};

namespace {

const QByteArray FormerBytes("a former file, which must stay as it is\n");
// Where the data of an archive's only entry starts: after the header and one record.
constexpr int OnlyEntryOffset = 8 + 80;

QByteArray archiveOf(const QByteArray &name)
{
    return ArcWriter().entry(name, EntryBytes).bytes();
}

} // namespace

// Beside the executable: on its file system, a hard link to it can be made.
void tst_Containment::init()
{
    m_root = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath()
                                             + u"/tst_containment-XXXXXX"_s);
    QVERIFY(m_root->isValid());
    QVERIFY(QDir(m_root->path()).mkdir(u"program"_s));
    QVERIFY(QDir(m_root->path()).mkdir(u"outside"_s));
}

void tst_Containment::cleanup()
{
#ifdef Q_OS_LINUX
    for (const QString &mount : std::as_const(m_mounted)) {
        if (::umount(QFile::encodeName(mount).constData()) != 0)
            qFatal("cannot unmount %s", qPrintable(mount));
    }
#endif
    m_mounted.clear();
    m_root.reset();
}

ExtractOutcome tst_Containment::extractOnly(const QString &program, const QString &name, qint64 size)
{
    const QString archive = root(u"game.arc"_s);
    if (!ArcWriter().entry("x", EntryBytes).writeTo(archive))
        qFatal("cannot write the archive");
    return extractOne({.archivePath = archive, .outputFolder = program, .programFolder = program},
                      {name, QString::number(OnlyEntryOffset), QString::number(size)});
}

// Steps: "dir:P" makes a folder, "file:P" a former file, "program:P" one that may be run as a
// program, "link:P>T" a symbolic link to T,
// "hard:P>T" a hard link to T, "exe:P" a hard link to the running executable, "bind:P>T" the
// folder T mounted at P as well; paths are below the sandbox.
bool tst_Containment::prepare(const QString &step)
{
    const QString kind = step.section(u':', 0, 0);
    const QString what = step.section(u':', 1);
    const QString path = root(what.section(u'>', 0, 0));
    const QString target = root(what.section(u'>', 1));
    if (kind == u"dir"_s)
        return QDir().mkpath(path);
    if (kind == u"file"_s) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(FormerBytes) == FormerBytes.size();
    }
    if (kind == u"program"_s) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(FormerBytes) == FormerBytes.size()
                && file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup
                                       | QFile::ExeOther);
    }
    if (kind == u"link"_s) {
#ifdef Q_OS_WIN
        // Qt makes a shortcut here, and Windows lets only administrators make symbolic links.
        m_skip = u"Symbolic links are not made by this test on Windows"_s;
        return false;
#else
        return QFile::link(target, path);
#endif
    }
    if (kind == u"hard"_s || kind == u"exe"_s) {
        const QString linked = kind == u"exe"_s ? QCoreApplication::applicationFilePath() : target;
        std::error_code error;
        std::filesystem::create_hard_link(linked.toStdU16String(), path.toStdU16String(), error);
        if (error)
            m_skip = u"Cannot make a hard link to %1 here"_s.arg(linked);
        return !error;
    }
    if (kind == u"bind"_s) {
#ifdef Q_OS_LINUX
        if (!QDir().mkpath(path))
            return false;
        if (::mount(QFile::encodeName(target).constData(), QFile::encodeName(path).constData(),
                    nullptr, MS_BIND, nullptr) != 0) {
            m_skip = u"Cannot mount a folder here (mounts need root): %1"_s.arg(
                    QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        m_mounted << path;
        return true;
#else
        m_skip = u"A mount point is made by this test on Linux only"_s;
        return false;
#endif
    }
    qFatal("unknown setup step %s", qPrintable(step));
}

void tst_Containment::extracts_data()
{
    QTest::addColumn<QByteArray>("name");      // the entry's name field
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<ArchiveChange>("change");
    QTest::addColumn<int>("error");            // 0: extracted
    QTest::addColumn<QString>("says");
    QTest::addColumn<QStringList>("after");    // the whole sandbox afterwards

    const QStringList nothingMade = {u"game.arc"_s, u"outside/"_s, u"program/"_s};
    const QString linkRefused = Says::IsALink;
    QTest::newRow("a link to a folder outside, first")
            << QByteArray("dir\\x.bin") << QStringList{u"link:program/dir>outside"_s} << Unchanged
            << int(LinkRefused) << linkRefused
            << QStringList{u"game.arc"_s, u"outside/"_s, u"program/"_s, u"program/dir@"_s};
    QTest::newRow("a link to a folder outside, deeper down")
            << QByteArray("a\\b\\c\\x.bin") << QStringList{u"dir:program/a"_s, u"link:program/a/b>outside"_s}
            << Unchanged << int(LinkRefused) << linkRefused
            << QStringList{u"game.arc"_s, u"outside/"_s, u"program/"_s, u"program/a/"_s,
                           u"program/a/b@"_s};
    QTest::newRow("a link to a file outside, on the path")
            << QByteArray("f\\x.bin")
            << QStringList{u"file:outside/victim"_s, u"link:program/f>outside/victim"_s}
            << Unchanged << int(LinkRefused) << linkRefused
            << QStringList{u"game.arc"_s, u"outside/"_s, u"outside/victim"_s, u"program/"_s,
                           u"program/f@"_s};
    QTest::newRow("a dangling link, on the path")
            << QByteArray("d\\x.bin") << QStringList{u"link:program/d>outside/missing"_s}
            << Unchanged << int(LinkRefused) << linkRefused
            << QStringList{u"game.arc"_s, u"outside/"_s, u"program/"_s, u"program/d@"_s};
    QTest::newRow("a link at the entry's own place is replaced, not what it leads to")
            << QByteArray("victim")
            << QStringList{u"file:outside/victim"_s, u"link:program/victim>outside/victim"_s}
            << Unchanged << 0 << QString()
            << QStringList{u"game.arc"_s, u"outside/"_s, u"outside/victim"_s, u"program/"_s,
                           u"program/victim"_s};
    QTest::newRow("a link to the archive at the entry's own place is replaced")
            << QByteArray("game") << QStringList{u"link:program/game>game.arc"_s} << Unchanged
            << 0 << QString()
            << QStringList{u"game.arc"_s, u"outside/"_s, u"program/"_s, u"program/game"_s};
    QTest::newRow("a hard link to the archive is the archive")
            << QByteArray("hard.arc") << QStringList{u"hard:program/hard.arc>game.arc"_s}
            << Unchanged << int(OutputIsArchive) << Says::OverTheArchive
            << QStringList{u"game.arc"_s, u"outside/"_s, u"program/"_s, u"program/hard.arc"_s};
    QTest::newRow("the running executable under another name")
            << QByteArray("veltrane") << QStringList{u"exe:program/veltrane"_s} << Unchanged
            << int(OwnFileRefused) << Says::OwnFile + u". The file there was left as it is."_s
            << QStringList{u"game.arc"_s, u"outside/"_s, u"program/"_s, u"program/veltrane"_s};
#ifndef Q_OS_WIN
    QTest::newRow("a program beside the tool")
            << QByteArray("install-desktop") << QStringList{u"program:program/install-desktop"_s}
            << Unchanged << int(OwnFileRefused)
            << Says::ProgramBeside + u", which no entry replaces. The file there was left as it is."_s
            << QStringList{u"game.arc"_s, u"outside/"_s, u"program/"_s, u"program/install-desktop"_s};
    QTest::newRow("a program deeper down is an ordinary file")
            << QByteArray("bin\\tool") << QStringList{u"dir:program/bin"_s, u"program:program/bin/tool"_s}
            << Unchanged << 0 << QString()
            << QStringList{u"game.arc"_s, u"outside/"_s, u"program/"_s, u"program/bin/"_s,
                           u"program/bin/tool"_s};
#endif
    QTest::newRow("a plugin folder of the program folder")
            << QByteArray("platforms\\libqxcb.so") << QStringList() << Unchanged
            << int(OwnFileRefused) << Says::LoadsPlugins + u" \"platforms\""_s
            << nothingMade;
    QTest::newRow("a plugin folder that exists already")
            << QByteArray("imageformats\\x.so") << QStringList{u"dir:program/imageformats"_s}
            << Unchanged << int(OwnFileRefused) << Says::LoadsPlugins + u" \"imageformats\""_s
            << QStringList{u"game.arc"_s, u"outside/"_s, u"program/"_s, u"program/imageformats/"_s};
    QTest::newRow("a folder mounted below the output folder")
            << QByteArray("bound\\evil") << QStringList{u"bind:program/bound>outside"_s}
            << Unchanged << int(LinkRefused) << Says::IsAMountPoint
            << QStringList{u"game.arc"_s, u"outside/"_s, u"program/"_s, u"program/bound/"_s};
    QTest::newRow("a plugin folder's name deeper down is an ordinary folder")
            << QByteArray("data\\platforms\\x.bin") << QStringList() << Unchanged << 0 << QString()
            << QStringList{u"game.arc"_s, u"outside/"_s, u"program/"_s, u"program/data/"_s,
                           u"program/data/platforms/"_s, u"program/data/platforms/x.bin"_s};
#ifdef Q_OS_WIN
    // Windows would read these names as other ones, or as devices.
    QTest::newRow("a device name") << QByteArray("data\\con.txt") << QStringList() << Unchanged
            << int(NameRefused) << Says::DeviceName
            << nothingMade;
    QTest::newRow("a stream of the archive") << QByteArray("game.arc:x") << QStringList()
            << Unchanged << int(NameRefused) << Says::HiddenStream
            << nothingMade;
    QTest::newRow("a trailing dot") << QByteArray("a.\\b") << QStringList() << Unchanged
            << int(NameRefused) << Says::TrailingDotOrSpace
            << nothingMade;
    QTest::newRow("a library in the program folder") << QByteArray("Qt6Core.DLL") << QStringList()
            << Unchanged << int(OwnFileRefused) << Says::ProgramsAndLibraries
            << nothingMade;
    QTest::newRow("a program in the program folder") << QByteArray("veltrane.exe") << QStringList()
            << Unchanged << int(OwnFileRefused) << Says::ProgramsAndLibraries
            << nothingMade;
    QTest::newRow("a library deeper down is an ordinary file") << QByteArray("mods\\x.dll")
            << QStringList() << Unchanged << 0 << QString()
            << QStringList{u"game.arc"_s, u"outside/"_s, u"program/"_s, u"program/mods/"_s,
                           u"program/mods/x.dll"_s};
#endif
    QTest::newRow("qt.conf in the program folder")
            << QByteArray("qt.conf") << QStringList() << Unchanged << int(OwnFileRefused)
            << u"\"qt.conf\""_s << nothingMade;

    const QStringList notWritten = {u"game.arc"_s, u"outside/"_s, u"program/"_s, u"program/e.bin"_s};
    const QString changed = Says::ChangedSinceListed;
    QTest::newRow("the archive replaced by another after the load")
            << QByteArray("e.bin") << QStringList{u"file:program/e.bin"_s} << ReplacedByAnother
            << int(ArchiveChanged) << changed << notWritten;
    QTest::newRow("the archive truncated after the load")
            << QByteArray("e.bin") << QStringList{u"file:program/e.bin"_s} << Truncated
            << int(ArchiveChanged) << changed << notWritten;
    QTest::newRow("the archive rewritten in place after the load")
            << QByteArray("e.bin") << QStringList{u"file:program/e.bin"_s} << RewrittenInPlace
            << int(ArchiveChanged) << changed << notWritten;
    QTest::newRow("the archive rewritten in place, its time of last change put back")
            << QByteArray("e.bin") << QStringList{u"file:program/e.bin"_s}
            << RewrittenKeepingItsTime << int(ArchiveChanged) << changed << notWritten;
    QTest::newRow("the archive as listed")
            << QByteArray("e.bin") << QStringList{u"file:program/e.bin"_s} << Unchanged << 0
            << QString() << notWritten;
}

void tst_Containment::extracts()
{
    QFETCH(QByteArray, name);
    QFETCH(QStringList, setup);
    QFETCH(ArchiveChange, change);
    QFETCH(int, error);
    QFETCH(QString, says);
    QFETCH(QStringList, after);

    const QString archive = root(u"game.arc"_s);
    const QByteArray archiveBytes = archiveOf(name);
    QVERIFY(ArcWriter().entry(name, EntryBytes).writeTo(archive));
    for (const QString &step : setup) {
        if (!prepare(step)) {
            if (!m_skip.isEmpty())
                QSKIP(qPrintable(m_skip));
            QFAIL(qPrintable(u"cannot set up: "_s + step));
        }
    }
    EntryTable table;
    const LoadResult load = loadIndex(archive, table);
    QCOMPARE(load.entries.count(), 1);
    const DetailTexts texts = load.entries.texts(0);

    QByteArray archiveAfter = archiveBytes;
    switch (change) {
    case Unchanged:
        break;
    case ReplacedByAnother: {
        archiveAfter = ArcWriter().entry("other.bin", "another archive's bytes, elsewhere").bytes();
        QVERIFY(QFile::remove(archive));
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(archiveAfter) == archiveAfter.size());
        break;
    }
    case Truncated:
        archiveAfter.truncate(archiveAfter.size() - 1);
        QVERIFY(QFile::resize(archive, archiveAfter.size()));
        break;
    case RewrittenInPlace:
    case RewrittenKeepingItsTime: {
        // As a later save would: the same file and length, another time of last change, or,
        // as "touch -r" puts it back, the very same time again.
        archiveAfter.replace(archiveAfter.size() - 4, 4, "NEW!");
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.write(archiveAfter) == archiveAfter.size());
        file.close();
        // Two seconds later in either unit, 100 ns or 1 ns.
        QVERIFY(setModified(archive, load.archive->modified
                                             + (change == RewrittenInPlace ? 2'000'000'000 : 0)));
        InputFile rewritten;
        FileStamp stamp;
        QVERIFY(!rewritten.open(fileSystemPath(archive)) && !rewritten.stamp(stamp));
        QCOMPARE(stamp.modified == load.archive->modified, change == RewrittenKeepingItsTime);
        break;
    }
    }

    const QString program = root(u"program"_s);
    const ExtractOutcome outcome = extractOne({.archivePath = archive,
                                               .listedArchive = load.archive,
                                               .outputFolder = program,
                                               .programFolder = program},
                                              EntryTexts::of(texts));

    if (error) {
        const Failure *failure = std::get_if<Failure>(&outcome);
        QVERIFY2(failure, qPrintable(outcomeText(outcome)));
        QCOMPARE(failure->number, error);
        QVERIFY2(failure->description.contains(says), qPrintable(failure->description));
        // Only a file that is there is said to be left as it is.
        const QString kept = u"The file there was left as it is."_s;
        QCOMPARE(failure->description.contains(kept), says.contains(kept));
    } else {
        QCOMPARE(outcomeText(outcome), QString());
        QCOMPARE(fileContents(program + u'/' + QString::fromLatin1(name).replace(u'\\', u'/')),
                 EntryBytes);
    }
    QCOMPARE(dirListing(m_root->path()), after);
    QCOMPARE(fileContents(archive), archiveAfter);
    const QString writtenTo =
            error ? QString() : u"program/"_s + QString::fromLatin1(name).replace(u'\\', u'/');
    for (const QString &step : setup) {
        const QString former = step.section(u':', 1).section(u'>', 0, 0);
        if ((step.startsWith(u"file:"_s) || step.startsWith(u"program:"_s)) && former != writtenTo)
            QCOMPARE(fileContents(root(former)), FormerBytes);
    }
    if (std::any_of(setup.cbegin(), setup.cend(), [](const QString &s) { return s.startsWith(u"exe:"_s); }))
        QCOMPARE(fileContents(root(u"program/veltrane"_s)), fileContents(QCoreApplication::applicationFilePath()));
}

void tst_Containment::ownPlacesInAnySpelling_data()
{
    QTest::addColumn<QString>("name");  // the "Filename:" text
    QTest::addColumn<bool>("fromAbove");  // extracted to the folder that holds the program folder
    QTest::addColumn<QString>("says");

    const QString plugins = Says::LoadsPlugins;
    const QString settings = Says::PluginSettings;
    QTest::newRow("qt.conf") << u"\\qt.conf"_s << false << settings;
    QTest::newRow("qt6.conf, which Qt reads first") << u"\\qt6.conf"_s << false << settings;
    QTest::newRow("QT.CONF") << u"\\QT.CONF"_s << false << settings;
    QTest::newRow("Qt6.Conf") << u"\\Qt6.Conf"_s << false << settings;
    QTest::newRow("ImageFormats") << u"\\ImageFormats\\libx.so"_s << false << plugins;
    QTest::newRow("PLATFORMS") << u"\\PLATFORMS\\x.so"_s << false << plugins;
    const QString qtSettings = u"Qt reads its settings from"_s;
    QTest::newRow("QtProject") << u"\\QtProject\\qtlogging.ini"_s << false << qtSettings;
    QTest::newRow("QtProject in the data folder") << u"\\data\\qtproject\\qtlogging.ini"_s
                                                  << false << qtSettings;
#ifdef Q_OS_WIN
    QTest::newRow("a printer driver") << u"\\WinSpool.DRV"_s << false << Says::ProgramsAndLibraries;
    QTest::newRow("the decoder helper") << u"\\veltrane-decoder.exe"_s << false << Says::ProgramsAndLibraries;
#else
    QTest::newRow("the decoder helper") << u"\\veltrane-decoder"_s << false << Says::DecoderHelper;
    QTest::newRow("the decoder helper in capitals, a dot at its end")
            << u"\\VELTRANE-DECODER."_s << false << Says::DecoderHelper;
#endif
    QTest::newRow("qt6.conf from above") << u"\\program\\qt6.conf"_s << true << settings;
    QTest::newRow("PLATFORMS from above") << u"\\program\\PLATFORMS\\x.so"_s << true << plugins;
#ifndef Q_OS_WIN
    QTest::newRow("the decoder helper from above")
            << u"\\program\\veltrane-decoder"_s << true << Says::DecoderHelper;
    // The Linux folder's executables look there first for every library they load.
    const QString libraries = u"loads its libraries from"_s;
    QTest::newRow("lib") << u"\\lib\\libuuid.so.1"_s << false << libraries;
    QTest::newRow("Lib") << u"\\Lib\\libuuid.so.1"_s << false << libraries;
    QTest::newRow("lib from above") << u"\\program\\lib\\libuuid.so.1"_s << true << libraries;
    // A FAT file system drops the dots and spaces at a name's end; Windows refuses such names.
    QTest::newRow("platforms with a dot at its end") << u"\\platforms.\\x.so"_s << false << plugins;
    QTest::newRow("qt.conf with a space at its end") << u"\\qt.conf "_s << false << settings;
#endif
}

// The names of the tool's own places in its folder are refused however they are spelt, as
// where the file system ignores case, also when the program folder is met on the way down.
void tst_Containment::ownPlacesInAnySpelling()
{
    QFETCH(QString, name);
    QFETCH(bool, fromAbove);
    QFETCH(QString, says);
    const QString archive = root(u"game.arc"_s);
    QVERIFY(ArcWriter().entry("x", EntryBytes).writeTo(archive));
    const QString program = root(u"program"_s);
    const ExtractOutcome outcome = extractOne({.archivePath = archive,
                                               .outputFolder = fromAbove ? m_root->path() : program,
                                               .programFolder = program},
                                              {name, QString::number(OnlyEntryOffset),
                                               QString::number(EntryBytes.size())});
    const Failure *failure = std::get_if<Failure>(&outcome);
    QVERIFY2(failure, qPrintable(outcomeText(outcome)));
    QCOMPARE(failure->number, int(OwnFileRefused));
    QVERIFY2(failure->description.contains(says), qPrintable(failure->description));
    QStringList made = {u"game.arc"_s, u"outside/"_s, u"program/"_s};
    if (name.contains(u"\\data\\"_s))
        made << u"program/data/"_s;
    QCOMPARE(dirListing(m_root->path()), made);
}

// A plugin folder that is there is known by the folder it is: where a file system also takes
// another spelling for it (a short name on Windows, another case), opening that is refused.
void tst_Containment::existingPluginFolderUnderAnyName()
{
    const QString program = root(u"program"_s);
    QVERIFY(QDir(program).mkpath(u"imageformats"_s) && QDir(program).mkpath(u"data"_s)
            && QDir(program).mkpath(u"lib"_s));
    const OwnFiles own(program, QString(), FileStamp());
    const auto stampOf = [](const QString &path) {
        Folder folder;
        FileStamp stamp;
        if (folder.open(fileSystemPath(path)) || folder.stamp(stamp))
            qFatal("cannot open %s", qPrintable(path));
        return stamp;
    };
    QVERIFY(own.refusesOpenedFolder(stampOf(program + u"/imageformats"_s)));
#ifndef Q_OS_WIN
    QVERIFY(own.refusesOpenedFolder(stampOf(program + u"/lib"_s)));
#else
    QVERIFY(!own.refusesOpenedFolder(stampOf(program + u"/lib"_s)));
#endif
    QVERIFY(!own.refusesOpenedFolder(stampOf(program + u"/data"_s)));
    QVERIFY(!own.refusesOpenedFolder(stampOf(program)));
}

void tst_Containment::linksMadeBeforeAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << u"\\dir\\x.bin"_s;
    QTest::newRow("deeper down") << u"\\a\\deeper\\b\\x.bin"_s;
}

// Links that a sandbox made outside the test holds (VELTRANE_LINK_SANDBOX: "program" with the
// links "dir" and "a/deeper" to "outside"): under Wine only the Linux side can make them.
void tst_Containment::linksMadeBeforeAreRefused()
{
    QFETCH(QString, name);
    const QString sandbox = qEnvironmentVariable("VELTRANE_LINK_SANDBOX");
    if (sandbox.isEmpty())
        QSKIP("No sandbox of links given; where the test makes its own, extracts() covers this");
    const QString program = sandbox + u"/program"_s;
    const ExtractOutcome outcome = extractOnly(program, name);
    const Failure *failure = std::get_if<Failure>(&outcome);
    QVERIFY2(failure, qPrintable(outcomeText(outcome)));
    QCOMPARE(failure->number, int(LinkRefused));
    QCOMPARE(dirListing(sandbox + u"/outside"_s), QStringList());
}

// The temporary name has a length of its own: a name as long as the file system allows is
// written and then replaced.
void tst_Containment::longestNameIsReplacedTwice()
{
    const QString name = QString(255, u'n');
    const QString program = root(u"program"_s);
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(outcomeText(extractOnly(program, u'\\' + name, EntryBytes.size() - round)), QString());
        QCOMPARE(fileContents(program + u'/' + name), EntryBytes.left(EntryBytes.size() - round));
    }
    QCOMPARE(dirListing(program), QStringList{name});
}

// An output folder whose path alone is longer than Windows' old limit of 260 characters.
void tst_Containment::deepOutputFolder()
{
    QString program = root(u"program"_s);
    for (int level = 0; level < 6; ++level)
        program += u'/' + QString(50, QChar(u'a' + level));
    QVERIFY(QDir().mkpath(program));
    QCOMPARE(outcomeText(extractOnly(program, u"\\deeper\\still\\x.bin"_s)), QString());
    QCOMPARE(fileContents(program + u"/deeper/still/x.bin"_s), EntryBytes);
}

// Files named as the tool names its new files while they are written, old ones too, are not
// the tool's own for their names: an archive may have put them there, or a user, or they may be
// hard links to the user's files. Nothing the tool did not make is removed.
void tst_Containment::plantedTemporariesStay()
{
    const QString program = root(u"program"_s);
    QVERIFY(QDir(program).mkpath(u"data"_s));
    const QDateTime before = QDateTime::currentDateTime().addDays(-1);
    const QString notes = program + u"/data/notes.txt"_s;
    QStringList planted = {QString::fromStdString(temporaryName()),
                           u"data/"_s + QString::fromStdString(temporaryName()), u"data/notes.txt"_s};
    for (const QString &name : planted) {
        QFile file(program + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(FormerBytes) == FormerBytes.size());
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(before, QFileDevice::FileModificationTime));
    }
    // A second name of the user's notes.
    const QString linked = u"data/"_s + QString::fromStdString(temporaryName());
    std::error_code error;
    std::filesystem::create_hard_link(fileSystemPath(notes), fileSystemPath(program + u'/' + linked),
                                      error);
    if (!error)
        planted << linked;

    QCOMPARE(outcomeText(extractOnly(program, u"\\data\\e.bin"_s)), QString());
    QCOMPARE(outcomeText(extractOnly(program, u"\\top.bin"_s)), QString());

    QStringList expected = planted + QStringList{u"data/"_s, u"data/e.bin"_s, u"top.bin"_s};
    expected.sort();
    QCOMPARE(dirListing(program), expected);
    for (const QString &name : std::as_const(planted))
        QCOMPARE(fileContents(program + u'/' + name), FormerBytes);
}

QTEST_GUILESS_MAIN(tst_Containment)
#include "tst_containment.moc"
