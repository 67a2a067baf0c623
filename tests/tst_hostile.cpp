#include "arcwriter.h"
#include "ondisk.h"
#include "messages.h"
#include "systemerrors.h"
#include "core/archive/indexload.h"
#include "core/extract/extractionreport.h"
#include "core/text/fieldtext.h"
#include "windowfixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ADDRESS_SANITIZER 1
#endif
#endif

using namespace Qt::StringLiterals;

// Hostile and broken archives and a failing disk, met through the window: what the user is
// told, what is on disk afterwards, and that the window goes on working. The program directory
// lies inside a folder of its own, so that whatever a name reaches outside it shows too.
class tst_Hostile final : public QObject
{
    Q_OBJECT

public:
    // What happens to the disk besides the former file, before the load or between the load
    // and Extract.
    enum Setup {
        Nothing,
        ArchiveDeleted,
        ArchiveShortened,
        ReadOnlyFormerFile,
        ReadOnlyFolder,
        FileInUse,
        FullDisk,
        ReadOnlyDisk,  // a file system mounted read-only
    };
    Q_ENUM(Setup)

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loads_data();
    void loads();
    void extracts_data();
    void extracts();
    void systemMessagesInTheUsersTerms_data();
    void systemMessagesInTheUsersTerms();
    void extractAllGoesOnPastFailuresOfOneEntry_data();
    void extractAllGoesOnPastFailuresOfOneEntry();
    void controlCharactersTypedIntoTheName_data();
    void controlCharactersTypedIntoTheName();
    void readOnlyProgramFolderOffersExtractTo_data();
    void readOnlyProgramFolderOffersExtractTo();

private:
    QString program() const { return m_root->filePath(u"program"_s); }
    QByteArray contents(const QString &relative) const;
    void placeFormer(const QString &relative);
    // Both return why they cannot be done here, or nothing when done.
    QString makeReadOnly(const QString &relative);
    QString mountSmallDisk(bool readOnly = false);
    void nextActionWorks();

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<WindowFixture> f;  // its own folder holds the archives
    QString m_immutable;
    bool m_mounted = false;
};

namespace {

const QByteArray FormerBytes("the former file, which a failed extraction must leave as it is\n");
const QByteArray EntryBytes("the entry's stored bytes\0\xFF\r\n", 28);

QByteArray entryArchive(const QByteArray &name, const QByteArray &data = EntryBytes)
{
    return ArcWriter().entry(name, data).bytes();
}

// One record "r.bin" with the offset and size given, in a file of 1 KiB.
QByteArray rangeArchive(qint32 offset, qint32 size)
{
    return ArcWriter().record({"r.bin", 0, size, 0, 0, offset}).bytes().leftJustified(1024, 'r');
}

// Keeps the extraction within the address space the test already uses plus 512 MiB: an entry's
// size must never become one allocation. AddressSanitizer reserves its shadow memory as
// terabytes of address space, so under it the cap stays off.
class AddressSpaceCap
{
public:
    AddressSpaceCap()
    {
#if defined(Q_OS_LINUX) && !defined(UNDER_ADDRESS_SANITIZER)
        QFile statm(u"/proc/self/statm"_s);
        if (!statm.open(QIODevice::ReadOnly) || ::getrlimit(RLIMIT_AS, &m_previous) != 0)
            qFatal("cannot read the address space in use");
        const rlim_t used = statm.readLine().split(' ').value(0).toULongLong() * rlim_t(::getpagesize());
        const rlimit capped{used + (rlim_t(512) << 20), m_previous.rlim_max};
        m_capped = used > 0 && capped.rlim_cur < m_previous.rlim_cur && ::setrlimit(RLIMIT_AS, &capped) == 0;
#endif
    }
    ~AddressSpaceCap()
    {
#ifdef Q_OS_LINUX
        if (m_capped)
            ::setrlimit(RLIMIT_AS, &m_previous);
#endif
    }
    AddressSpaceCap(const AddressSpaceCap &) = delete;
    AddressSpaceCap &operator=(const AddressSpaceCap &) = delete;

private:
#ifdef Q_OS_LINUX
    rlimit m_previous{};
#endif
    bool m_capped = false;
};

} // namespace

void tst_Hostile::initTestCase()
{
#ifdef UNDER_ADDRESS_SANITIZER
    qInfo("Built with AddressSanitizer, which reserves terabytes of address space: extraction "
          "runs without the address-space cap here; the g++ build applies it.");
#endif
}

void tst_Hostile::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QVERIFY(QDir(m_root->path()).mkdir(u"program"_s));
    f = std::make_unique<WindowFixture>(program());
    QVERIFY(f->complete());
    f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
}

void tst_Hostile::cleanup()
{
    f.reset();
#ifdef Q_OS_LINUX
    if (!m_immutable.isEmpty()) {
        const int fd = ::open(QFile::encodeName(m_immutable).constData(), O_RDONLY);
        int flags = 0;
        if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
            qFatal("cannot read the attributes of %s", qPrintable(m_immutable));
        flags &= ~FS_IMMUTABLE_FL;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            qFatal("cannot clear the immutable attribute of %s", qPrintable(m_immutable));
        ::close(fd);
    }
    if (m_mounted && ::umount(QFile::encodeName(program()).constData()) != 0)
        qFatal("cannot unmount the small disk at %s", qPrintable(program()));
#endif
    m_immutable.clear();
    m_mounted = false;
    m_root.reset();
}

QByteArray tst_Hostile::contents(const QString &relative) const
{
    return fileContents(m_root->filePath(relative));
}

void tst_Hostile::placeFormer(const QString &relative)
{
    const QString path = m_root->filePath(relative);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(FormerBytes), FormerBytes.size());
}

QString tst_Hostile::makeReadOnly(const QString &relative)
{
    const QString path = m_root->filePath(relative);
#ifdef Q_OS_LINUX
    if (::geteuid() != 0) {
        // A folder stays open to be looked into.
        const QFile::Permissions exe = QFileInfo(path).isDir()
                ? QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
                : QFile::Permissions();
        const bool set = QFile::setPermissions(
                path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther | exe);
        return set ? QString() : u"Cannot make %1 read-only"_s.arg(path);
    }
    // A read-only mode does not stop root; the immutable attribute does.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    int flags = 0;
    bool set = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (set) {
        flags |= FS_IMMUTABLE_FL;
        set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!set) {
        return u"Running as root, whom a read-only mode does not stop, and the immutable "
               u"attribute cannot be set here: %1"_s.arg(systemText(error));
    }
    m_immutable = path;
    return QString();
#else
    // The read-only attribute; Windows keeps writing into a folder that has it.
    if (QFileInfo(path).isDir())
        return u"A folder that may not be written is made on Linux only"_s;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser)
            ? QString()
            : u"Cannot make %1 read-only"_s.arg(path);
#endif
}

QString tst_Hostile::mountSmallDisk(bool readOnly)
{
#ifdef Q_OS_LINUX
    if (::mount("tmpfs", QFile::encodeName(program()).constData(), "tmpfs",
                readOnly ? MS_RDONLY : 0, "size=1m") != 0) {
        return u"Cannot mount a 1 MiB tmpfs as the program directory to fill it: %1"_s.arg(
                systemText(errno));
    }
    m_mounted = true;
    return QString();
#else
    Q_UNUSED(readOnly);
    return u"A full or read-only disk is made with a tmpfs mount, on Linux only"_s;
#endif
}

// Loading another archive and extracting from it works as if nothing had happened.
void tst_Hostile::nextActionWorks()
{
    const std::size_t reported = f->messages.failures.size();
    QVERIFY(ArcWriter().entry("next.bin", "the next entry").writeTo(f->path(u"next.arc"_s)));
    f->open(f->path(u"next.arc"_s));
    QCOMPARE(f->rowTexts(), QStringList{u"\\next.bin"_s});
    f->clickRow(0);
    QVERIFY(f->run(f->extractAction));
    QCOMPARE(f->messages.failures.size(), reported);
    QCOMPARE(contents(u"program/next.bin"_s), QByteArray("the next entry"));
}

void tst_Hostile::loads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("countText");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("error");  // 0: no message
    QTest::addColumn<QString>("says");

    QTest::newRow("empty file")
            << QByteArray() << u"0"_s << QStringList() << int(ArchiveTruncated)
            << u"0 bytes long and ends inside its 8-byte header"_s;
    QTest::newRow("shorter than the header")
            << ArcWriter().bytes().left(7) << u"0"_s << QStringList() << int(ArchiveTruncated)
            << u"7 bytes long and ends inside its 8-byte header"_s;
    QTest::newRow("count larger than the records present")
            << ArcWriter().count(5).entry("a", "1").entry("b", "2").bytes() << u"5"_s
            << QStringList{u"\\a"_s, u"\\b"_s} << int(ArchiveTruncated)
            << u"promises 5 entries but ends after 2 complete entry records"_s;
    QTest::newRow("largest count, one record")
            << ArcWriter().count(32767).entry("a", "1").bytes() << u"32767"_s
            << QStringList{u"\\a"_s} << int(ArchiveTruncated)
            << u"promises 32767 entries but ends after 1 complete entry records"_s;
    QTest::newRow("negative count lists nothing")
            << ArcWriter().count(-2).entry("a", "1").entry("b", "2").bytes() << u"-2"_s
            << QStringList() << 0 << QString();
    QTest::newRow("size of 2 GiB in a file of 1 KiB")
            << rangeArchive(88, 0x7FFFFFFF) << u"1"_s << QStringList{u"\\r.bin"_s} << 0 << QString();
    QTest::newRow("names are listed as stored")
            << ArcWriter()
                       .entry("..", "1")
                       .entry("..\\up", "2")
                       .entry("a/../b", "3")
                       .entry("\\", "4")
                       .entry("", "5")
                       .entry("/", "6")
                       .entry("dir\\", "7")
                       .entry(QByteArray(64, 'n'), "8")
                       .bytes()
            << u"8"_s
            << QStringList{u"\\.."_s, u"\\..\\up"_s, u"\\a/../b"_s, u"\\\\"_s, u"\\"_s, u"\\/"_s,
                           u"\\dir\\"_s, u"\\"_s + QString(64, u'n')}
            << 0 << QString();
#ifndef Q_OS_WIN
    QTest::newRow("name bytes that are not ASCII")
            << entryArchive("M\xFC" "ll\\\x80.bin") << u"1"_s << QStringList{u"\\Müll\\€.bin"_s}
            << 0 << QString();
#endif
}

void tst_Hostile::loads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, countText);
    QFETCH(QStringList, rows);
    QFETCH(int, error);
    QFETCH(QString, says);

    QFile file(f->path(u"hostile.arc"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    f->open(f->path(u"hostile.arc"_s));

    QCOMPARE(f->fileCount->text(), countText);
    QCOMPARE(f->rowTexts(), rows);
    QCOMPARE(f->messages.failures.size(), std::size_t(error ? 1 : 0));
    if (error) {
        QCOMPARE(f->messages.failures[0].number, error);
        QVERIFY2(f->messages.failures[0].description.contains(says),
                 qPrintable(f->messages.failures[0].description));
    }
    QCOMPARE(dirListing(m_root->path()), QStringList{u"program/"_s});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);

    nextActionWorks();
}

void tst_Hostile::extracts_data()
{
    QTest::addColumn<QByteArray>("archive");  // one record; Extract takes its fields as shown
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("former");      // a file made first, below the root; "" for none
    QTest::addColumn<int>("error");           // 0: extracted
    QTest::addColumn<QString>("says");
    QTest::addColumn<QStringList>("after");   // everything below the root afterwards
    QTest::addColumn<QString>("written");     // the file holding the entry when extracted

    // Which names and ranges are refused is tst_EntryName's and tst_EntryRange's; here one row
    // of each kind shows the window's message and that nothing is made or changed.
    const QStringList onlyProgram = {u"program/"_s};
    const QStringList escapeUntouched = {u"escape.bin"_s, u"program/"_s};
    QTest::newRow("a name that leads out")
            << entryArchive("..\\escape.bin") << Nothing << u"escape.bin"_s << int(NameRefused)
            << Says::LeadsOut << escapeUntouched << QString();
    QTest::newRow("a name that names a folder")
            << entryArchive("dir\\") << Nothing << QString() << int(NameRefused)
            << Says::NamesAFolder << onlyProgram << QString();

    const auto extracted = [](const char *row, const QByteArray &name, const QStringList &after) {
        QTest::newRow(row) << entryArchive(name) << Nothing << after.last() << 0 << QString()
                           << after << after.last();
    };
    extracted("spaces before the name stay, after it go", "  spaced  ",
              {u"program/"_s, u"program/  spaced"_s});
#ifndef Q_OS_WIN
    extracted("name bytes that are not ASCII", "M\xFC" "ll\\\x80.bin",
              {u"program/"_s, u"program/Müll/"_s, u"program/Müll/€.bin"_s});
#endif

    const QStringList rangeAfter = {u"program/"_s, u"program/r.bin"_s};
    QTest::newRow("a range past the end") << rangeArchive(88, 0x7FFFFFFF) << Nothing
            << u"program/r.bin"_s << int(RangePastEnd) << Says::PastTheEnd << rangeAfter << QString();
    QTest::newRow("a negative size") << rangeArchive(88, -1) << Nothing << u"program/r.bin"_s
            << int(FieldNegative) << u"The \"Size:\" "_s + Says::Negative << rangeAfter << QString();

    const QByteArray out = entryArchive("dir\\out.bin");
    const QString target = u"program/dir/out.bin"_s;
    const QStringList targetAfter = {u"program/"_s, u"program/dir/"_s, target};
    QTest::newRow("archive deleted after the load")
            << out << ArchiveDeleted << target << SystemError::NoSuchFile
            << systemText(SystemError::NoSuchFile) << targetAfter << QString();
    QTest::newRow("archive replaced by a shorter file after the load")
            << out << ArchiveShortened << target << int(ArchiveChanged)
            << Says::ChangedSinceListed << targetAfter << QString();
    QTest::newRow("a folder on the path is a regular file")
            << out << Nothing << u"program/dir"_s << SystemError::FileInTheWay
            << systemText(SystemError::FileInTheWay)
            << QStringList{u"program/"_s, u"program/dir"_s} << QString();
    QTest::newRow("the output path is a folder")
            << out << Nothing << u"program/dir/out.bin/inside"_s << SystemError::FolderInTheWay
            << systemText(SystemError::FolderInTheWay)
            << QStringList{u"program/"_s, u"program/dir/"_s, u"program/dir/out.bin/"_s,
                           u"program/dir/out.bin/inside"_s}
            << QString();
#ifdef Q_OS_LINUX
    const int readOnlyError = ::geteuid() == 0 ? EPERM : EACCES;
    QTest::newRow("read-only output file")
            << out << ReadOnlyFormerFile << target << readOnlyError << systemText(readOnlyError)
            << targetAfter << QString();
    QTest::newRow("full disk")
            << entryArchive("dir\\out.bin", QByteArray(2 << 20, 'f')) << FullDisk << target
            << ENOSPC << systemText(ENOSPC) << targetAfter << QString();
    // The folder in the way is told at once, not after a copy that the disk has no room for.
    QTest::newRow("the output path is a folder, on a disk too small for the entry")
            << entryArchive("dir\\out.bin", QByteArray(2 << 20, 'f')) << FullDisk
            << u"program/dir/out.bin/inside"_s << SystemError::FolderInTheWay
            << systemText(SystemError::FolderInTheWay)
            << QStringList{u"program/"_s, u"program/dir/"_s, u"program/dir/out.bin/"_s,
                           u"program/dir/out.bin/inside"_s}
            << QString();
#endif
}

void tst_Hostile::extracts()
{
    QFETCH(QByteArray, archive);
    QFETCH(Setup, setup);
    QFETCH(QString, former);
    QFETCH(int, error);
    QFETCH(QString, says);
    QFETCH(QStringList, after);
    QFETCH(QString, written);

    if (setup == FullDisk) {
        if (const QString cannot = mountSmallDisk(); !cannot.isEmpty())
            QSKIP(qPrintable(cannot));
    }
    if (!former.isEmpty())
        placeFormer(former);
    if (QTest::currentTestFailed())
        return;
    if (setup == ReadOnlyFormerFile) {
        if (const QString cannot = makeReadOnly(former); !cannot.isEmpty())
            QSKIP(qPrintable(cannot));
    }

    const QString path = f->path(u"hostile.arc"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(archive), archive.size());
    file.close();
    f->open(path);
    QCOMPARE(f->entryList->count(), 1);
    f->clickRow(0);

    if (setup == ArchiveDeleted)
        QVERIFY(QFile::remove(path));
    if (setup == ArchiveShortened)
        QVERIFY(QFile::resize(path, 90));
    {
        const AddressSpaceCap cap;
        QVERIFY(f->run(f->extractAction));
    }

    if (error) {
        QCOMPARE(f->messages.failures.size(), 1u);
        QCOMPARE(f->messages.failures[0].number, error);
        QVERIFY2(f->messages.failures[0].description.contains(says),
                 qPrintable(f->messages.failures[0].description));
    } else {
        QVERIFY2(f->messages.failures.empty(),
                 f->messages.failures.empty() ? "" : qPrintable(failureMessage(f->messages.failures[0])));
    }
    // Also shows that no temporary file is left behind.
    QCOMPARE(dirListing(m_root->path()), after);
    if (!former.isEmpty() && former != written)
        QCOMPARE(contents(former), FormerBytes);
    if (!written.isEmpty())
        QCOMPARE(contents(written), EntryBytes);

    nextActionWorks();
}

void tst_Hostile::systemMessagesInTheUsersTerms_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("former");   // made first, below the root: a folder when it ends
                                           // in "/"; "" for none
    QTest::addColumn<bool>("all");         // through "Extract all", whose summary says it too
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("names");    // what the message names, below the root; "": the archive

    // One row per kind of failure; "dir\out.bin" is extracted.
    for (const bool all : {false, true}) {
        const QByteArray through = all ? ", Extract all" : ", Extract";
        const auto row = [&through](const char *name) -> QTestData & {
            return QTest::newRow((name + through).constData());
        };
        row("an archive that is gone") << ArchiveDeleted << QString() << all
                                        << SystemError::NoSuchFile << Says::NotThereAnyMore
                                        << QString();
        row("a file in the way of a folder") << Nothing << u"program/dir"_s << all
                                              << SystemError::FileInTheWay << Says::FileInTheWay
                                              << u"program/dir"_s;
        row("a folder in the way of a file") << Nothing << u"program/dir/out.bin/"_s << all
                                              << SystemError::FolderInTheWay << Says::FolderInTheWay
                                              << u"program/dir/out.bin"_s;
#ifdef Q_OS_WIN
        row("a read-only file") << ReadOnlyFormerFile << u"program/dir/out.bin"_s << all
                                << int(ERROR_ACCESS_DENIED) << Says::ReadOnlyFile
                                << u"program/dir/out.bin"_s;
        row("a file in use by another program") << FileInUse << u"program/dir/out.bin"_s << all
                                                << int(ERROR_SHARING_VIOLATION) << Says::InUse
                                                << u"program/dir/out.bin"_s;
#endif
#ifdef Q_OS_LINUX
        const int refused = ::geteuid() == 0 ? EPERM : EACCES;
        row("a read-only file") << ReadOnlyFormerFile << u"program/dir/out.bin"_s << all << refused
                                << Says::ReadOnlyFile << u"program/dir/out.bin"_s;
        row("a folder that may not be written") << ReadOnlyFolder << u"program/dir/"_s << all
                                                << refused << Says::NoPermissionToWrite
                                                << u"program/dir/out.bin"_s;
        row("a full disk") << FullDisk << QString() << all << ENOSPC << Says::DiskFull
                           << u"program/dir/out.bin"_s;
#endif
    }
}

// Told in the user's terms, naming the file or folder in the system's notation, then in the
// system's own words, with the system's number.
void tst_Hostile::systemMessagesInTheUsersTerms()
{
    QFETCH(Setup, setup);
    QFETCH(QString, former);
    QFETCH(bool, all);
    QFETCH(int, error);
    QFETCH(QString, says);
    QFETCH(QString, names);

    if (setup == FullDisk) {
        if (const QString cannot = mountSmallDisk(); !cannot.isEmpty())
            QSKIP(qPrintable(cannot));
    }
    const QString path = f->path(u"hostile.arc"_s);
    const QByteArray bytes = setup == FullDisk ? QByteArray(2 << 20, 'f') : EntryBytes;
    QVERIFY(ArcWriter().entry("dir\\out.bin", bytes).writeTo(path));
    if (former.endsWith(u'/'))
        QVERIFY(QDir().mkpath(m_root->filePath(former)));
    else if (!former.isEmpty())
        placeFormer(former);
    if (setup == ReadOnlyFolder || setup == ReadOnlyFormerFile) {
        if (const QString cannot = makeReadOnly(former); !cannot.isEmpty())
            QSKIP(qPrintable(cannot));
    }
    QFile holder(m_root->filePath(former));
    // As another program holds a file open: Qt shares reading and writing, not its deletion.
    if (setup == FileInUse)
        QVERIFY(holder.open(QIODevice::ReadOnly));
    f->open(path);
    f->clickRow(0);
    if (setup == ArchiveDeleted)
        QVERIFY(QFile::remove(path));
    QVERIFY(f->run(all ? f->extractAllAction : f->extractAction));

    QCOMPARE(f->messages.failures.size(), 1u);
    const Failure &failure = f->messages.failures[0];
    // An archive that is gone is told once, as it is: no entry was tried.
    const bool summary = all && setup != ArchiveDeleted;
    QCOMPARE(failure.number, summary ? int(EntriesNotExtracted) : error);
    const QString named =
            QDir::toNativeSeparators(names.isEmpty() ? path : m_root->filePath(names));
    const QString description =
            summary ? failure.description.section(u"\r\n"_s, 2, 2) : failure.description;
    if (summary) {
        const QString heading = failure.description.section(u"\r\n"_s, 1, 1);
        QVERIFY2(heading.startsWith(u"Error %1 ("_s.arg(error)), qPrintable(heading));
        QVERIFY2(description.startsWith(u"    \\dir\\out.bin: "_s), qPrintable(description));
    }
    QVERIFY2(description.contains(says), qPrintable(description));
    QVERIFY2(description.contains(u'"' + named + u'"'), qPrintable(description));
    QVERIFY2(description.contains(systemSays(error)), qPrintable(description));
    if (former == u"program/dir/out.bin"_s)
        QCOMPARE(contents(former), FormerBytes);
}

void tst_Hostile::extractAllGoesOnPastFailuresOfOneEntry_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("readOnly");    // for ReadOnlyFolder, below the root
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<int>("error");           // what each entry that fails fails with
    QTest::addColumn<QStringList>("failed");  // in list order; empty: any, at least one
    QTest::addColumn<QStringList>("after");   // the files in the program folder afterwards

    const QByteArray large(400 << 10, 'l');
    // The disk takes two of the large entries: one that does not fit is left out whole, and
    // the others go on. Which ones fit depends on which are copied at once; an empty one always
    // does.
    QTest::newRow("a full disk")
            << FullDisk << QString()
            << ArcWriter().entry("a.bin", large).entry("b.bin", large).entry("c.bin", large)
                       .entry("empty.bin", QByteArray()).entry("sub\\d.bin", "d").bytes()
            << int(ENOSPC) << QStringList() << QStringList{u"empty.bin"_s};
    const QByteArray mixed = ArcWriter()
                                     .entry("a.bin", "a")
                                     .entry("sub\\b.bin", "b")
                                     .entry("c.bin", "c")
                                     .entry("sub\\d.bin", "d")
                                     .bytes();
#ifdef Q_OS_LINUX
    const int refused = ::geteuid() == 0 ? EPERM : EACCES;
#else
    // Made on Linux only: the rows skip elsewhere.
    const int refused = EACCES;
#endif
    QTest::newRow("an output folder that may not be written, a folder in it that may")
            << ReadOnlyFolder << u"program"_s << mixed << refused
            << QStringList{u"\\a.bin"_s, u"\\c.bin"_s} << QStringList{u"sub/b.bin"_s, u"sub/d.bin"_s};
    QTest::newRow("a folder below it that may not be written")
            << ReadOnlyFolder << u"program/sub/"_s << mixed << refused
            << QStringList{u"\\sub\\b.bin"_s, u"\\sub\\d.bin"_s} << QStringList{u"a.bin"_s, u"c.bin"_s};
    QTest::newRow("a read-only file system")
            << ReadOnlyDisk << QString() << mixed << int(EROFS)
            << QStringList{u"\\a.bin"_s, u"\\sub\\b.bin"_s, u"\\c.bin"_s, u"\\sub\\d.bin"_s}
            << QStringList();
}

// A failure that concerns one entry (no permission, no room for its file, a read-only disk)
// skips that entry and "Extract all" goes on: the message names each failed entry under its
// reason, nothing is left untried, and every entry written is whole.
void tst_Hostile::extractAllGoesOnPastFailuresOfOneEntry()
{
    QFETCH(Setup, setup);
    QFETCH(QString, readOnly);
    QFETCH(QByteArray, archive);
    QFETCH(int, error);
    QFETCH(QStringList, failed);
    QFETCH(QStringList, after);

    if (setup == FullDisk || setup == ReadOnlyDisk) {
        if (const QString cannot = mountSmallDisk(setup == ReadOnlyDisk); !cannot.isEmpty())
            QSKIP(qPrintable(cannot));
    }
    // A folder that is there before the output folder is made read-only.
    QVERIFY(QDir().mkpath(program() + u"/sub"_s) || setup == ReadOnlyDisk);
    if (setup == ReadOnlyFolder) {
        if (const QString cannot = makeReadOnly(readOnly); !cannot.isEmpty())
            QSKIP(qPrintable(cannot));
    }
    const QString path = f->path(u"hostile.arc"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(archive) == archive.size());
    file.close();
    f->open(path);
    const int total = f->entryList->count();
    // A program folder that takes no files at all is told of before anything is tried (see
    // readOnlyProgramFolderOffersExtractTo); chosen as the folder of "Extract all to…", it is not.
    const bool folderRefuses = setup == ReadOnlyDisk || readOnly == u"program"_s;
    if (folderRefuses)
        f->folders.choose(program());
    QVERIFY(f->run(folderRefuses ? f->extractAllToAction : f->extractAllAction));

    QCOMPARE(f->messages.failures.size(), 1u);
    const QStringList lines = f->messages.failures[0].description.split(u"\r\n"_s);
    const QStringList details = f->messages.details[0].split(u'\n');
    // One reason, then each entry with why.
    QCOMPARE(details.first(), lines[1]);
    QVERIFY2(details.first().startsWith(u"Error %1 ("_s.arg(error)), qPrintable(details.first()));
    const QStringList named = details.mid(1);
    if (failed.isEmpty())
        QVERIFY(!named.isEmpty());
    else
        QCOMPARE(named.size(), failed.size());
    for (int i = 0; i < failed.size(); ++i)
        QVERIFY2(named[i].startsWith(u"    "_s + failed[i] + u": "_s), qPrintable(named[i]));
    const QStringList written = dirListing(program()).filter(QRegularExpression(u"[^/]$"_s));
    for (const QString &name : after)
        QVERIFY2(written.contains(name), qPrintable(written.join(u' ')));
    QCOMPARE(lines.first(), u"%1 of %2 entries could not be extracted:"_s.arg(
                                    QString::number(named.size()), QString::number(total)));
    QCOMPARE(int(written.size() + named.size()), total);
    QVERIFY(lines.filter(u"not tried"_s).isEmpty());
    QCOMPARE(lines.last(), extractedText(int(written.size()), program()));
    // Every file written holds its entry's bytes in full.
    EntryTable table;
    const EntryRecords listed = loadIndex(path, table).entries;
    for (int entry = 0; entry < listed.count(); ++entry) {
        const DetailTexts texts = listed.texts(entry);
        const QString name = texts[FileNameField].mid(1).replace(u'\\', u'/');
        if (written.contains(name)) {
            QCOMPARE(contents(u"program/"_s + name),
                     archive.mid(texts[OffsetField].toInt(), texts[SizeField].toInt()));
        }
    }
}

void tst_Hostile::readOnlyProgramFolderOffersExtractTo_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("taken");  // "Extract to…" chosen in the message, or Cancel
    QTest::addColumn<int>("error");
#ifdef Q_OS_LINUX
    const int refused = ::geteuid() == 0 ? EPERM : EACCES;
    QTest::newRow("Extract, Extract to… taken") << ReadOnlyFolder << false << true << refused;
    QTest::newRow("Extract all, cancelled") << ReadOnlyFolder << true << false << refused;
    QTest::newRow("Extract all on a read-only file system, Extract to… taken")
            << ReadOnlyDisk << true << true << EROFS;
#else
    QSKIP("Windows tells that a folder takes no files only when one is made there");
#endif
}

// The program folder, where Extract and Extract all put entries, takes no files (a folder
// unpacked by root, a read-only disk): Extract says so before trying, with the system's number,
// and offers "Extract to…", which extracts into the folder chosen then. Cancelled, nothing is
// written.
void tst_Hostile::readOnlyProgramFolderOffersExtractTo()
{
    QFETCH(Setup, setup);
    QFETCH(bool, all);
    QFETCH(bool, taken);
    QFETCH(int, error);
    const QString path = f->path(u"hostile.arc"_s);
    QVERIFY(ArcWriter().entry("a.bin", EntryBytes).entry("sub\\b.bin", "b").writeTo(path));
    const QString cannot = setup == ReadOnlyDisk ? mountSmallDisk(true) : makeReadOnly(u"program"_s);
    if (!cannot.isEmpty())
        QSKIP(qPrintable(cannot));
    const QString elsewhere = m_root->filePath(u"elsewhere"_s);
    QVERIFY(QDir().mkpath(elsewhere));
    f->messages.takeOffers = taken;
    f->folders.choose(elsewhere);
    f->open(path);
    f->clickRow(0);
    QVERIFY(f->run(all ? f->extractAllAction : f->extractAction));

    QCOMPARE(f->messages.offers, QStringList{u"Extract to…"_s});
    const Failure &failure = f->messages.failures.at(0);
    QCOMPARE(failure.number, error);
    QVERIFY2(failure.description.contains(u"The tool's own folder \"%1\" is read-only"_s.arg(program()))
                     && failure.description.contains(u"\"Extract to…\""_s),
             qPrintable(failure.description));
    QCOMPARE(f->folders.titles.size(), taken ? 1 : 0);
    const QStringList written = !taken ? QStringList() : all ? QStringList{u"a.bin"_s, u"sub/"_s, u"sub/b.bin"_s}
                                                            : QStringList{u"a.bin"_s};
    QCOMPARE(dirListing(elsewhere), written);
    QCOMPARE(dirListing(program()), QStringList());
    if (taken)
        QCOMPARE(fileContents(elsewhere + u"/a.bin"_s), EntryBytes);
}

void tst_Hostile::controlCharactersTypedIntoTheName_data()
{
    QTest::addColumn<QString>("typed");  // pasted into the "Filename:" field
    QTest::addColumn<QString>("code");
    QTest::newRow("a NUL that would end the name at \"..\"")
            << u"\\..\u0000\\escaped.txt"_s << u"U+0000"_s;
    QTest::newRow("NULs that would climb to the top")
            << u"\\..\u0000\\..\u0000\\..\u0000\\..\u0000\\root\\x.txt"_s << u"U+0000"_s;
    QTest::newRow("a NUL that would end a part at a plugin folder")
            << u"\\platforms\u0000\\x.so"_s << u"U+0000"_s;
    QTest::newRow("a bell") << u"\\a\u0007.txt"_s << u"U+0007"_s;
}

// A field keeps what is pasted into it, NULs and control characters too: Extract refuses the
// name, says which character, and makes nothing, inside the program directory or above it.
void tst_Hostile::controlCharactersTypedIntoTheName()
{
    QFETCH(QString, typed);
    QFETCH(QString, code);
    const QString path = f->path(u"hostile.arc"_s);
    QVERIFY(ArcWriter().entry("e.bin", EntryBytes).writeTo(path));
    f->open(path);
    f->clickRow(0);
    f->detailFields[FileNameField]->setText(typed);
    QCOMPARE(f->detailFields[FileNameField]->fieldText(), typed);
    QVERIFY(f->run(f->extractAction));

    QCOMPARE(f->messages.failures.size(), 1u);
    const Failure &failure = f->messages.failures[0];
    QCOMPARE(failure.number, int(NameRefused));
    QVERIFY2(failure.description.contains(Says::ControlCharacter + code),
             qPrintable(failure.description));
    // The name is quoted with the character's code in its place.
    QVERIFY2(std::none_of(failure.description.cbegin(), failure.description.cend(),
                          isControlCharacter),
             qPrintable(failure.description));
    QCOMPARE(dirListing(m_root->path()), QStringList{u"program/"_s});
    QCOMPARE(dirListing(f->dir.path()), QStringList{u"hostile.arc"_s});
}

QTEST_MAIN(tst_Hostile)
#include "tst_hostile.moc"
