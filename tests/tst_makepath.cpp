/*
 * Checks that MakePath creates the folders that lead to a file but not the file itself. Each row
 * of walk_data() fills a fresh temporary folder with its "before" entries; walk() then passes that
 * folder and the row's path to MakePath as one absolute path, and compares the error number and
 * what the folder holds afterwards. A path with no backslash has a test of its own, because it can
 * only be seen against the current directory.
 */
#include "dirlisting.h"
#include "extract/makepath.h"
#include "systemerrors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_MakePath final : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void pathWithoutBackslashCreatesNothing();
};

void tst_MakePath::walk_data()
{
    QTest::addColumn<QString>("path");         // below the temporary folder, after a backslash
    QTest::addColumn<QStringList>("before");   // folders and files ("f:" + name) made first
    QTest::addColumn<QStringList>("after");    // the listing afterwards
    QTest::addColumn<int>("error");            // 0: the walk reaches its end

    QTest::newRow("file directly below")
            << u"f.bin"_s << QStringList() << QStringList() << 0;
    QTest::newRow("one folder")
            << u"a\\f.bin"_s << QStringList() << QStringList{u"a/"_s} << 0;
    // With the backslash walk() puts in front, two stand in a row before "a". The empty part
    // between them must neither make a folder nor end the walk.
    QTest::newRow("doubled backslash after the folder")
            << u"\\a\\b\\f.bin"_s << QStringList() << QStringList{u"a/"_s, u"a/b/"_s} << 0;
    QTest::newRow("trailing backslash: the last folder is the file's name")
            << u"a\\b\\"_s << QStringList() << QStringList{u"a/"_s} << 0;
    QTest::newRow("empty parts in the middle")
            << u"a\\\\\\b\\f"_s << QStringList() << QStringList{u"a/"_s, u"a/b/"_s} << 0;
    QTest::newRow("slash separates too")
            << u"a/b\\c/f.bin"_s << QStringList()
            << QStringList{u"a/"_s, u"a/b/"_s, u"a/b/c/"_s} << 0;
    QTest::newRow("everything present")
            << u"a\\b\\f.bin"_s << QStringList{u"a"_s, u"a/b"_s}
            << QStringList{u"a/"_s, u"a/b/"_s} << 0;
    QTest::newRow("the file's own name is never created")
            << u"a\\f.bin"_s << QStringList{u"a"_s} << QStringList{u"a/"_s} << 0;
    // The file must survive as it was: the listing still has "plain" without a slash, and no "x"
    // below it.
    QTest::newRow("a part that is a regular file stops the walk")
            << u"plain\\x\\f.bin"_s << QStringList{u"f:plain"_s} << QStringList{u"plain"_s}
            << SystemError::FileInTheWay;
}

void tst_MakePath::walk()
{
    QFETCH(QString, path);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, error);

    QTemporaryDir dir;
    for (const QString &entry : before) {
        if (entry.startsWith(u"f:"_s)) {
            QFile file(dir.filePath(entry.mid(2)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir(dir.path()).mkpath(entry));
        }
    }

    const std::optional<Failure> failure =
            MakePath(QDir::toNativeSeparators(dir.path()) + u'\\' + path);
    // No failure counts as 0, so a row with error 0 also fails when MakePath reports anything.
    QCOMPARE(failure ? failure->number : 0, error);
    if (failure)
        QCOMPARE(failure->description, systemText(failure->number));
    QCOMPARE(dirListing(dir.path()), after);
}

void tst_MakePath::pathWithoutBackslashCreatesNothing()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const std::optional<Failure> failure = MakePath(u"file.bin"_s);
    // Restored before the checks: a failing QVERIFY returns at once, which would leave the process
    // in the temporary folder, and Windows does not remove a folder that is a process's current
    // one.
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(!failure);
    QCOMPARE(dirListing(dir.path()), QStringList());
}

QTEST_GUILESS_MAIN(tst_MakePath)
#include "tst_makepath.moc"
