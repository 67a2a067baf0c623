#include "core/dragout/filegroup.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The files and folders a drop of virtual files lists for Explorer: folders before what they
// hold, each once, each file once with the last entry's bytes, and the entries refused.
class tst_FileGroup final : public QObject
{
    Q_OBJECT

private slots:
    void listsFoldersBeforeTheirFiles_data();
    void listsFoldersBeforeTheirFiles();
};

void tst_FileGroup::listsFoldersBeforeTheirFiles_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("items");  // folders end in "\", files are followed by ":" and their entry
    QTest::addColumn<QList<int>>("refused");
    QTest::addColumn<int>("number");

    QTest::newRow("folders before what they hold, each once")
            << QStringList{u"\\tiles\\a.tga"_s, u"\\tiles\\b.tga"_s, u"\\c.tga"_s}
            << QStringList{u"tiles\\"_s, u"tiles\\a.tga:0"_s, u"tiles\\b.tga:1"_s, u"c.tga:2"_s}
            << QList<int>() << 0;
    QTest::newRow("folders in folders")
            << QStringList{u"\\a\\b\\c.bin"_s, u"\\a\\d.bin"_s}
            << QStringList{u"a\\"_s, u"a\\b\\"_s, u"a\\b\\c.bin:0"_s, u"a\\d.bin:1"_s} << QList<int>() << 0;
    QTest::newRow("one file of two entries, with the later one's bytes, spelt as the first")
            << QStringList{u"\\Maps\\a.map"_s, u"\\b.map"_s, u"\\maps\\A.MAP"_s}
            << QStringList{u"Maps\\"_s, u"Maps\\a.map:2"_s, u"b.map:1"_s} << QList<int>() << 0;
    QTest::newRow("a file in the way of a folder")
            << QStringList{u"\\x"_s, u"\\x\\y"_s, u"\\z"_s} << QStringList{u"x:0"_s, u"z:2"_s}
            << QList<int>{1} << int(InTheWay);
    QTest::newRow("a path as long as a file group holds")
            << QStringList{u"\\"_s + QString(200, u'a') + u"\\"_s + QString(58, u'b')}
            << QStringList{QString(200, u'a') + u"\\"_s,
                           QString(200, u'a') + u"\\"_s + QString(58, u'b') + u":0"_s}
            << QList<int>() << 0;
    QTest::newRow("a path longer than a file group holds")
            << QStringList{u"\\"_s + QString(200, u'a') + u"\\"_s + QString(59, u'b'), u"\\c"_s}
            << QStringList{u"c:1"_s} << QList<int>{0} << int(NameRefused);
}

void tst_FileGroup::listsFoldersBeforeTheirFiles()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, items);
    QFETCH(QList<int>, refused);
    QFETCH(int, number);
    DragContents contents;
    for (qsizetype i = 0; i < names.size(); ++i) {
        contents.entries.push_back({names[i], u"8"_s, QString::number(10 + i)});
        contents.draggedNames << u"\\dragged"_s + names[i];
    }
    const FileGroup group = fileGroupOf(contents);
    QStringList listed;
    for (const FileGroup::Item &item : group.items) {
        listed << (item.isFolder ? item.path + u'\\' : u"%1:%2"_s.arg(item.path).arg(item.entry));
        if (!item.isFolder)
            QCOMPARE(item.size, 10 + item.entry);
    }
    QCOMPARE(listed, items);
    QList<int> refusedEntries;
    for (const EntryFailure &failure : group.refused) {
        refusedEntries << failure.entry;
        QCOMPARE(failure.failure.number, number);
        QVERIFY2(failure.failure.description.contains(u"\\dragged"_s),
                 qPrintable(failure.failure.description));
    }
    QCOMPARE(refusedEntries, refused);
}

QTEST_GUILESS_MAIN(tst_FileGroup)
#include "tst_filegroup.moc"
