#include "core/extract/outputfolders.h"
#include "messages.h"
#include "ondisk.h"
#include "systemerrors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The name of the file "x.bin" in folders.
EntryName nameOf(const QStringList &folders)
{
    return std::get<EntryName>(EntryName::parse((folders + QStringList{u"x.bin"_s}).join(u'\\')));
}

} // namespace

// The walk below the output folder: which folders it makes, where it stops, and that it holds
// the folders it walked open for the next entry.
class tst_OutputFolders final : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void keepsTheFoldersWalkedOpen();
    void outputFolderThatCannotBeOpenedIsNamed();
    void pathsAreShownWithOneSeparatorBetweenNames_data();
    void pathsAreShownWithOneSeparatorBetweenNames();
    void folderShownAsAnotherNamesFilesByTheirEntries();
};

void tst_OutputFolders::walk_data()
{
    QTest::addColumn<QStringList>("folders");  // below the output folder, outermost first
    QTest::addColumn<QStringList>("before");   // folders, files ("f:" + name), links ("l:" + name)
    QTest::addColumn<QStringList>("after");    // the listing of the output folder afterwards
    QTest::addColumn<int>("error");            // 0: the walk reaches its end
    QTest::addColumn<QString>("names");        // what the message names, below the output folder

    QTest::newRow("no folder") << QStringList() << QStringList() << QStringList() << 0 << QString();
    QTest::newRow("one folder")
            << QStringList{u"a"_s} << QStringList() << QStringList{u"a/"_s} << 0 << QString();
    QTest::newRow("three levels")
            << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList()
            << QStringList{u"a/"_s, u"a/b/"_s, u"a/b/c/"_s} << 0 << QString();
    QTest::newRow("everything present")
            << QStringList{u"a"_s, u"b"_s} << QStringList{u"a"_s, u"a/b"_s}
            << QStringList{u"a/"_s, u"a/b/"_s} << 0 << QString();
    QTest::newRow("a part that is a regular file stops the walk")
            << QStringList{u"plain"_s, u"x"_s} << QStringList{u"f:plain"_s}
            << QStringList{u"plain"_s} << SystemError::FileInTheWay << u"plain"_s;
#ifndef Q_OS_WIN
    QTest::newRow("a link first is not followed")
            << QStringList{u"link"_s, u"x"_s} << QStringList{u"l:link"_s}
            << QStringList{u"link@"_s} << int(LinkRefused) << u"link"_s;
    QTest::newRow("a link deeper down is not followed; the folders before it stay")
            << QStringList{u"a"_s, u"link"_s, u"x"_s} << QStringList{u"a"_s, u"l:a/link"_s}
            << QStringList{u"a/"_s, u"a/link@"_s} << int(LinkRefused) << u"a/link"_s;
#endif
}

void tst_OutputFolders::walk()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, error);
    QFETCH(QString, names);

    QTemporaryDir dir;
    QTemporaryDir outside;
    QVERIFY(dir.isValid() && outside.isValid());
    for (const QString &entry : before) {
        if (entry.startsWith(u"f:"_s)) {
            QFile file(dir.filePath(entry.mid(2)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (entry.startsWith(u"l:"_s)) {
            QVERIFY(QFile::link(outside.path(), dir.filePath(entry.mid(2))));
        } else {
            QVERIFY(QDir(dir.path()).mkpath(entry));
        }
    }

    const OwnFiles own(dir.path(), QString(), FileStamp());
    OutputFolders output;
    QVERIFY(!output.open(dir.path(), own));
    const auto walked = output.enter(nameOf(folders));
    const Failure *failure = std::get_if<Failure>(&walked);
    QCOMPARE(failure ? failure->number : 0, error);
    if (failure) {
        const QString path = QDir::toNativeSeparators(dir.filePath(names));
        QVERIFY2(failure->description.contains(path), qPrintable(failure->description));
    }
    QCOMPARE(dirListing(dir.path()), after);
    QCOMPARE(dirListing(outside.path()), QStringList());
}

// A folder swapped for a link after the walk: the next entry in the same folders still goes into
// the folder that was walked, which is held open, not through the link.
void tst_OutputFolders::keepsTheFoldersWalkedOpen()
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const OwnFiles own(dir.path(), QString(), FileStamp());
    OutputFolders output;
    QVERIFY(!output.open(dir.path(), own));
    const auto first = output.enter(nameOf({u"a"_s, u"b"_s}));
    QVERIFY(std::holds_alternative<OutputFolders::Innermost>(first));
    const FileStamp walked = std::get<OutputFolders::Innermost>(first).stamp;

#ifdef Q_OS_WIN
    // Held open, the folders can be neither renamed nor removed.
    QVERIFY(!QDir(dir.path()).rename(u"a"_s, u"moved"_s));
    QVERIFY(!QDir(dir.path()).rename(u"a/b"_s, u"a/moved"_s));
    Q_UNUSED(walked);
    return;
#endif
    QVERIFY(QDir(dir.path()).rename(u"a"_s, u"moved"_s));
    QVERIFY(QFile::link(outside.path(), dir.filePath(u"a"_s)));
    const auto second = output.enter(nameOf({u"a"_s, u"b"_s}));
    QVERIFY(std::holds_alternative<OutputFolders::Innermost>(second));
    QVERIFY(std::get<OutputFolders::Innermost>(second).stamp.isSameFile(walked));
    QCOMPARE(dirListing(outside.path()), QStringList());

    // A path that shares the first folder goes on from the held one.
    QVERIFY(std::holds_alternative<OutputFolders::Innermost>(output.enter(nameOf({u"a"_s, u"c"_s}))));
    QCOMPARE(dirListing(outside.path()), QStringList());
    QCOMPARE(dirListing(dir.path()),
             (QStringList{u"a@"_s, u"moved/"_s, u"moved/b/"_s, u"moved/c/"_s}));


    // The next extraction walks afresh: the link is met and refused.
    OutputFolders next;
    QVERIFY(!next.open(dir.path(), own));
    const auto fresh = next.enter(nameOf({u"a"_s, u"d"_s}));
    QVERIFY(std::holds_alternative<Failure>(fresh));
    QCOMPARE(std::get<Failure>(fresh).number, int(LinkRefused));
    QCOMPARE(dirListing(outside.path()), QStringList());
}

void tst_OutputFolders::outputFolderThatCannotBeOpenedIsNamed()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"missing"_s);
    const OwnFiles own(dir.path(), QString(), FileStamp());
    OutputFolders output;
    const std::optional<Failure> failure = output.open(missing, own);
    QVERIFY(failure);
    QCOMPARE(failure->number, SystemError::NoSuchFile);
    QVERIFY2(failure->description.startsWith(u"The folder \""_s + QDir::toNativeSeparators(missing)
                                             + u"\" "_s + Says::NotThereAnyMore),
             qPrintable(failure->description));
    QVERIFY2(failure->description.endsWith(systemSays(SystemError::NoSuchFile)),
             qPrintable(failure->description));
}

void tst_OutputFolders::pathsAreShownWithOneSeparatorBetweenNames_data()
{
    QTest::addColumn<QString>("outputFolder");
    QTest::addColumn<QString>("shown");  // of data\x.bin below it
    // Folders that are not there: only the names matter.
#ifdef Q_OS_WIN
    QTest::newRow("a drive's root") << u"Q:\\"_s << u"Q:\\data\\x.bin"_s;
    QTest::newRow("a folder") << u"Q:\\mods"_s << u"Q:\\mods\\data\\x.bin"_s;
    QTest::newRow("a folder given with its separator") << u"Q:\\mods\\"_s
                                                       << u"Q:\\mods\\data\\x.bin"_s;
#else
    QTest::newRow("a folder") << u"/nonexistent/mods"_s << u"/nonexistent/mods/data/x.bin"_s;
    QTest::newRow("a folder given with its separator, as the root is")
            << u"/nonexistent/mods/"_s << u"/nonexistent/mods/data/x.bin"_s;
#endif
}

// Messages name what is below the output folder as the system would, with one separator
// after a drive's root.
void tst_OutputFolders::pathsAreShownWithOneSeparatorBetweenNames()
{
    QFETCH(QString, outputFolder);
    QFETCH(QString, shown);
    const OwnFiles own{QString(), QString(), FileStamp()};
    OutputFolders output;
    output.open(outputFolder, own);
    QCOMPARE(output.shownFile(nameOf({u"data"_s})), shown);
}

// A drag's folder, of the tool's own, is no place the user knows: messages name the folder it
// is shown as, and what is below it by the entry's name.
void tst_OutputFolders::folderShownAsAnotherNamesFilesByTheirEntries()
{
    QTemporaryDir dir;
    const QString shownAs = QDir::toNativeSeparators(QDir::tempPath());
    const OwnFiles own(dir.path(), QString(), FileStamp());
    OutputFolders output;
    QVERIFY(!output.open(dir.path(), own, shownAs));
    QCOMPARE(output.shownFile(nameOf({u"data"_s, u"maps"_s})), u"\\data\\maps\\x.bin"_s);
    QCOMPARE(output.shownPath({u"data"_s, u"maps"_s, u"x.bin"_s}, 1), u"\\data"_s);
    QVERIFY(QFile(dir.filePath(u"data"_s)).open(QIODevice::WriteOnly));
    const auto walked = output.enter(nameOf({u"data"_s}));
    QVERIFY(std::holds_alternative<Failure>(walked));
    const QString told = std::get<Failure>(walked).description;
    QVERIFY2(told.contains(u"\"\\data\""_s) && !told.contains(QDir::toNativeSeparators(dir.path())),
             qPrintable(told));

    const std::optional<Failure> missing = output.open(dir.filePath(u"missing"_s), own, shownAs);
    QVERIFY(missing);
    QVERIFY2(missing->description.startsWith(u"The folder \""_s + shownAs + u"\" "_s),
             qPrintable(missing->description));
}

QTEST_GUILESS_MAIN(tst_OutputFolders)
#include "tst_outputfolders.moc"
