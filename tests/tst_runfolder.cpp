#include "core/platform/runfolder.h"
#include "ondisk.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The folder of a run for the files of its drags: where it is made, that it is the user's own
// alone, that it is worked in and removed by its handle whatever becomes of its path, and that
// a run removes the folders that runs before it left, never one in use or another user's.
class tst_RunFolder final : public QObject
{
    Q_OBJECT

public:
    enum Left {
        FolderNoRunHolds,
        FolderARunHolds,
        FolderOfAnotherUser,
        LinkToAFolder,
        FileOfThatName,
        FolderOfAnotherName,
    };
    Q_ENUM(Left)

private slots:
    void init();
    void cleanup();

    void madeBelowTheRuntimeFolderWhereItIsPrivate_data();
    void madeBelowTheRuntimeFolderWhereItIsPrivate();
    void isTheUsersOwnAndGoesWithTheRun();
    void removedByItsHandleWhenItsPathLeadsElsewhere();
    void opensNoLinkInside();
    void removesAbandonedFoldersOnly_data();
    void removesAbandonedFoldersOnly();
    void twoRunsKeepTheirOwnFolders();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_formerRuntime;
};

namespace {

mode_t modeOf(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

void tst_RunFolder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_formerRuntime = qgetenv("XDG_RUNTIME_DIR");
}

void tst_RunFolder::cleanup()
{
    qputenv("XDG_RUNTIME_DIR", m_formerRuntime);
    m_dir.reset();
}

void tst_RunFolder::madeBelowTheRuntimeFolderWhereItIsPrivate_data()
{
    QTest::addColumn<QString>("runtime");  // below the test's folder; empty: unset
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("taken");

    QTest::newRow("a runtime folder only the user may enter") << u"runtime"_s << 0700 << true;
    QTest::newRow("one that others may enter") << u"runtime"_s << 0755 << false;
    QTest::newRow("one that is not there") << u"missing"_s << 0700 << false;
    QTest::newRow("none set") << QString() << 0700 << false;
}

void tst_RunFolder::madeBelowTheRuntimeFolderWhereItIsPrivate()
{
    QFETCH(QString, runtime);
    QFETCH(int, mode);
    QFETCH(bool, taken);
    const QString folder = m_dir->filePath(u"runtime"_s);
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)) == 0);
    if (runtime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->filePath(runtime)));
    QCOMPARE(RunFolder::parentFolder(), taken ? folder : QDir::tempPath());
}

void tst_RunFolder::isTheUsersOwnAndGoesWithTheRun()
{
    QString path;
    {
        RunFolder run;
        QCOMPARE(run.make(m_dir->path()), std::error_code());
        path = run.path();
        QCOMPARE(QFileInfo(path).dir().path(), m_dir->path());
        QVERIFY2(QFileInfo(path).fileName().contains(QRegularExpression(u"^veltrane-[A-Za-z0-9]{6}$"_s)),
                 qPrintable(path));
        QCOMPARE(modeOf(path), mode_t(0700));
        QCOMPARE(QFileInfo(path).ownerId(), uint(::geteuid()));

        Folder made;
        QCOMPARE(run.makeFolder(u"1"_s, made), std::error_code());
        QCOMPARE(modeOf(path + u"/1"_s), mode_t(0700));
        QVERIFY(run.makeFolder(u"1"_s, made));  // made once
        QVERIFY(QFile(path + u"/1/file"_s).open(QIODevice::WriteOnly));
        Folder opened;
        QCOMPARE(run.openFolder(u"1"_s, opened), std::error_code());
        QCOMPARE(run.makeFolder(u"2"_s, made), std::error_code());
        QCOMPARE(run.move(opened, u"file"_s, made), std::error_code());
        QCOMPARE(dirListing(path), (QStringList{u"1/"_s, u"2/"_s, u"2/file"_s}));
        run.remove(u"2"_s);
        QCOMPARE(dirListing(path), QStringList{u"1/"_s});
    }
    QVERIFY(!QFileInfo::exists(path));
}

// Someone who may write in the folder above renames the run's folder and puts a link to another
// folder in its place: what the run makes, and what it removes, is in its own folder still.
void tst_RunFolder::removedByItsHandleWhenItsPathLeadsElsewhere()
{
    const QString victim = m_dir->filePath(u"victim"_s);
    QVERIFY(QDir().mkdir(victim));
    QVERIFY(QFile(victim + u"/keep.txt"_s).open(QIODevice::WriteOnly));
    const QString moved = m_dir->filePath(u"moved"_s);
    {
        RunFolder run;
        QCOMPARE(run.make(m_dir->path()), std::error_code());
        QVERIFY(QDir().rename(run.path(), moved));
        QVERIFY(QFile::link(victim, run.path()));
        Folder made;
        QCOMPARE(run.makeFolder(u"1"_s, made), std::error_code());
        QCOMPARE(dirListing(moved), QStringList{u"1/"_s});
        QCOMPARE(dirListing(victim), QStringList{u"keep.txt"_s});
    }
    QCOMPARE(dirListing(victim), QStringList{u"keep.txt"_s});
    QCOMPARE(dirListing(moved), QStringList());
    QCOMPARE(dirListing(m_dir->path()).filter(u"veltrane-"_s).size(), 1);  // the link
}

void tst_RunFolder::opensNoLinkInside()
{
    RunFolder run;
    QCOMPARE(run.make(m_dir->path()), std::error_code());
    const QString outside = m_dir->filePath(u"outside"_s);
    QVERIFY(QDir().mkdir(outside));
    QVERIFY(QFile(outside + u"/keep.txt"_s).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(outside, run.path() + u"/link"_s));
    Folder folder;
    QVERIFY(run.openFolder(u"link"_s, folder));
    QVERIFY(run.makeFolder(u"link"_s, folder));
    run.remove(u"link"_s);
    QVERIFY(!QFileInfo(run.path() + u"/link"_s).isSymLink());
    QCOMPARE(dirListing(outside), QStringList{u"keep.txt"_s});
}

void tst_RunFolder::removesAbandonedFoldersOnly_data()
{
    QTest::addColumn<Left>("left");
    QTest::addColumn<bool>("removed");

    QTest::newRow("a folder no run holds") << FolderNoRunHolds << true;
    QTest::newRow("a folder a run holds") << FolderARunHolds << false;
    QTest::newRow("a folder of another user") << FolderOfAnotherUser << false;
    QTest::newRow("a link to a folder") << LinkToAFolder << false;
    QTest::newRow("a file of a run folder's name") << FileOfThatName << false;
    QTest::newRow("a folder of another name") << FolderOfAnotherName << false;
}

void tst_RunFolder::removesAbandonedFoldersOnly()
{
    QFETCH(Left, left);
    QFETCH(bool, removed);
    const QString parent = m_dir->filePath(u"parent"_s);
    QVERIFY(QDir().mkdir(parent));
    QString path = parent + u"/veltrane-Ab12Cd"_s;
    std::unique_ptr<RunFolder> run;
    const QString outside = m_dir->filePath(u"outside"_s);
    QVERIFY(QDir().mkdir(outside));
    QVERIFY(QFile(outside + u"/keep.txt"_s).open(QIODevice::WriteOnly));
    switch (left) {
    case FolderNoRunHolds:
    case FolderOfAnotherUser:
    case FolderOfAnotherName:
        if (left == FolderOfAnotherName)
            path = parent + u"/veltrane-Ab12Cd9"_s;
        QVERIFY(QDir().mkpath(path + u"/1/deep"_s));
        QVERIFY(QFile(path + u"/1/deep/file"_s).open(QIODevice::WriteOnly));
        QVERIFY(QFile::link(outside, path + u"/1/link"_s));
        if (left == FolderOfAnotherUser) {
            if (::geteuid() != 0)
                QSKIP("only root may give a folder to another user");
            QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        }
        break;
    case FolderARunHolds:
        run = std::make_unique<RunFolder>();
        QCOMPARE(run->make(parent), std::error_code());
        path = run->path();
        break;
    case LinkToAFolder:
        QVERIFY(QFile::link(outside, path));
        break;
    case FileOfThatName:
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        break;
    }
    RunFolder::removeAbandoned(parent);
    QCOMPARE(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink(), removed);
    QCOMPARE(dirListing(outside), QStringList{u"keep.txt"_s});
}

// Two instances of the tool at once: each has a folder of its own, which the other's start
// leaves alone, and each removes only its own.
void tst_RunFolder::twoRunsKeepTheirOwnFolders()
{
    auto first = std::make_unique<RunFolder>();
    QCOMPARE(first->make(m_dir->path()), std::error_code());
    RunFolder::removeAbandoned(m_dir->path());
    RunFolder second;
    QCOMPARE(second.make(m_dir->path()), std::error_code());
    QVERIFY(first->path() != second.path());
    RunFolder::removeAbandoned(m_dir->path());
    QVERIFY(QFileInfo(first->path()).isDir());
    QVERIFY(QFileInfo(second.path()).isDir());
    const QString firstPath = first->path();
    first.reset();
    QVERIFY(!QFileInfo::exists(firstPath));
    QVERIFY(QFileInfo(second.path()).isDir());
}

QTEST_GUILESS_MAIN(tst_RunFolder)
#include "tst_runfolder.moc"
