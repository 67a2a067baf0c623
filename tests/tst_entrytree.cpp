/*
 * Adds lists of names to an EntryTree one by one and writes each answer as a short text or number,
 * so that a whole list can be compared at once. Each name is parsed into an EntryName and handed
 * to add(), which answers either Placed, with file number, folder number and respelt name, or
 * InTheWay, with the earlier entry that blocks it. What add() answers depends on the names added
 * before, so the order of calls is part of each case. The first test looks at files, the second at
 * the folders the tree has gathered by the end.
 */
#include "core/extract/entrytree.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What a list of names makes, in list order: which file each entry writes, spelt how, and
// which later entry finds a file or a folder of an earlier one in its way.
class tst_EntryTree final : public QObject
{
    Q_OBJECT

private slots:
    void placesEachNameInListOrder_data();
    void placesEachNameInListOrder();
    void numbersTheFoldersInListOrder_data();
    void numbersTheFoldersInListOrder();
};

void tst_EntryTree::placesEachNameInListOrder_data()
{
    QTest::addColumn<QStringList>("names");
    // By entry: "<file number> <path as spelt>", or "file in the way: <entry> <path>", or
    // "folder in the way: <entry> <path>".
    QTest::addColumn<QStringList>("placed");

    QTest::newRow("files side by side")
            << QStringList{u"\\a"_s, u"\\b\\c"_s, u"\\b\\d"_s}
            << QStringList{u"0 a"_s, u"1 b/c"_s, u"2 b/d"_s};
    // Both separators lead to the same path. The third entry gets file number 0 again, so two
    // entries with one number write the same file.
    QTest::newRow("one name twice: one file")
            << QStringList{u"\\a\\x"_s, u"\\b"_s, u"/a/x"_s}
            << QStringList{u"0 a/x"_s, u"1 b"_s, u"0 a/x"_s};
    QTest::newRow("a folder and a file spelt as the first entry spells them")
            << QStringList{u"\\Data\\A.bin"_s, u"\\data\\b.bin"_s, u"\\DATA\\a.BIN"_s}
            << QStringList{u"0 Data/A.bin"_s, u"1 Data/b.bin"_s, u"0 Data/A.bin"_s};
    QTest::newRow("a file, then a name through it")
            << QStringList{u"\\x0"_s, u"\\x0\\y.txt"_s}
            << QStringList{u"0 x0"_s, u"file in the way: 0 x0"_s};
    QTest::newRow("a name through a folder, then a file of the folder's name")
            << QStringList{u"\\x0\\y.txt"_s, u"\\x0"_s}
            << QStringList{u"0 x0/y.txt"_s, u"folder in the way: 0 x0"_s};
    QTest::newRow("a file deeper down in the way, named as the tree spells it")
            << QStringList{u"\\a\\B\\c"_s, u"\\a\\b\\c\\d"_s}
            << QStringList{u"0 a/B/c"_s, u"file in the way: 0 a/B/c"_s};
    QTest::newRow("in the way in another case")
            << QStringList{u"\\Readme"_s, u"\\README\\x"_s}
            << QStringList{u"0 Readme"_s, u"file in the way: 0 Readme"_s};
    // Entries 1 and 2 are refused and use up no file number, so entry 3 gets number 1. The last
    // refusal says 3 because it names the entry in the list, not the file.
    QTest::newRow("a refused name makes nothing: the next one takes its place")
            << QStringList{u"\\x"_s, u"\\x\\y"_s, u"\\x\\z"_s, u"\\w\\v"_s, u"\\w"_s}
            << QStringList{u"0 x"_s, u"file in the way: 0 x"_s, u"file in the way: 0 x"_s,
                           u"1 w/v"_s, u"folder in the way: 3 w"_s};
    // Entry 1 also lies in folder a, but entry 0 made it.
    QTest::newRow("the folder in the way is the one the first entry made")
            << QStringList{u"\\a\\b\\c"_s, u"\\a\\d"_s, u"\\a"_s}
            << QStringList{u"0 a/b/c"_s, u"1 a/d"_s, u"folder in the way: 0 a"_s};
}

void tst_EntryTree::placesEachNameInListOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, placed);
    EntryTree tree;
    QStringList found;
    for (qsizetype entry = 0; entry < names.size(); ++entry) {
        const auto name = EntryName::parse(names[entry]);
        // A name that does not parse would make std::get throw, so such a row fails here instead.
        QVERIFY(std::holds_alternative<EntryName>(name));
        const auto added = tree.add(int(entry), std::get<EntryName>(name));
        if (const auto *file = std::get_if<EntryTree::Placed>(&added)) {
            // The path comes from the tree's answer, not from names, as the tree may have respelt
            // it.
            found << QString::number(file->file) + u' ' + file->name.path();
        } else {
            const auto &way = std::get<EntryTree::InTheWay>(added);
            found << (way.isFile ? u"file"_s : u"folder"_s) + u" in the way: "_s
                            + QString::number(way.entry) + u' ' + way.parts.join(u'/');
        }
    }
    QCOMPARE(found, placed);
}

void tst_EntryTree::numbersTheFoldersInListOrder_data()
{
    QTest::addColumn<QStringList>("names");
    // Folder 0 is the one extracted to; the folders made under it count from 1.
    QTest::addColumn<QList<int>>("folderOfEntry");  // -1 for a name refused
    QTest::addColumn<QStringList>("folders");       // "<parent> <name>", from folder 1 on

    QTest::newRow("files in the folder extracted to")
            << QStringList{u"\\a"_s, u"\\b"_s} << QList<int>{0, 0} << QStringList();
    // Entry 0 makes folder 1, Data in 0, and folder 2, x in 1. Entry 1 finds Data and entry 2
    // finds both, so neither makes another.
    QTest::newRow("folders spelt as the first entry spells them, each made once")
            << QStringList{u"\\Data\\x\\a"_s, u"\\data\\b"_s, u"\\DATA\\X\\c"_s, u"\\d"_s}
            << QList<int>{2, 1, 2, 0} << QStringList{u"0 Data"_s, u"1 x"_s};
#ifndef Q_OS_WIN
    QTest::newRow("the dots and spaces at a part's end make no other folder")
            << QStringList{u"\\maps\\a"_s, u"\\maps. \\b"_s} << QList<int>{1, 1}
            << QStringList{u"0 maps"_s};
#endif
    // y would have been folder 1 had it been made for the refused entry; w has that number
    // instead.
    QTest::newRow("a refused name makes no folder")
            << QStringList{u"\\x"_s, u"\\x\\y\\z"_s, u"\\w\\v"_s}
            << QList<int>{0, -1, 1} << QStringList{u"0 w"_s};
}

void tst_EntryTree::numbersTheFoldersInListOrder()
{
    QFETCH(QStringList, names);
    QFETCH(QList<int>, folderOfEntry);
    QFETCH(QStringList, folders);
    EntryTree tree;
    QList<int> found;
    for (qsizetype entry = 0; entry < names.size(); ++entry) {
        const auto added = tree.add(int(entry), std::get<EntryName>(EntryName::parse(names[entry])));
        const auto *file = std::get_if<EntryTree::Placed>(&added);
        found << (file ? file->folder : -1);
    }
    QCOMPARE(found, folderOfEntry);
    // Folder 0 is not among the expected folders and is checked here, so the loop below starts at
    // 1.
    QCOMPARE(tree.folders().front().parent, -1);
    QStringList made;
    for (std::size_t folder = 1; folder < tree.folders().size(); ++folder)
        made << QString::number(tree.folders()[folder].parent) + u' ' + tree.folders()[folder].name;
    QCOMPARE(made, folders);
}

QTEST_GUILESS_MAIN(tst_EntryTree)
#include "tst_entrytree.moc"
