#include "core/archive/foldertree.h"
#include "core/archive/foldertreemodel.h"
#include "core/archive/indextablemodel.h"
#include "indexarchives.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The tree as lines "<indent><name> <entries> <bytes>", sub-folders in their order.
QStringList drawn(const FolderTree &tree)
{
    QStringList lines;
    std::function<void(int, int)> walk = [&](int folder, int depth) {
        lines << QString(2 * depth, u' ') + (folder == 0 ? u"/"_s : tree.name(folder)) + u' '
                        + QString::number(tree.entryCount(folder)) + u' '
                        + QString::number(tree.byteCount(folder));
        for (const int child : tree.children(folder))
            walk(child, depth + 1);
    };
    walk(0, 0);
    return lines;
}

IndexRecords named(const QList<QByteArray> &names)
{
    IndexRecords records;
    for (qsizetype i = 0; i < names.size(); ++i)
        records.push_back({names[i], 0, qint32(i + 1), 0, 0, 1000});
    return records;
}

} // namespace

// The folders a load's names make, as extraction makes them, and what lies in each.
class tst_FolderTree final : public QObject
{
    Q_OBJECT

private slots:
    void foldersFromNames_data();
    void foldersFromNames();
    void holdsItsEntriesAndThoseBelow();
    void theModelShowsTheTreeUnderAllEntries();
};

void tst_FolderTree::foldersFromNames_data()
{
    QTest::addColumn<IndexRecords>("records");  // entry k of size k + 1
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QList<int>>("folderOfEntry");  // by the tree's numbers

    QTest::newRow("no entries") << IndexRecords{} << QStringList{u"/ 0 0"_s} << QList<int>{};
    QTest::newRow("files at the top")
            << named({"b", "a"}) << QStringList{u"/ 2 3"_s} << QList<int>{0, 0};
    QTest::newRow("sums up the tree, sub-folders by name without regard to case")
            << named({"z\\x", "B\\y\\1", "a\\2", "B\\3"})
            << QStringList{u"/ 4 10"_s, u"  a 1 3"_s, u"  B 2 6"_s, u"    y 1 2"_s, u"  z 1 1"_s}
            << QList<int>{1, 3, 4, 2};
    QTest::newRow("case variants make one folder, spelt as the first entry spells it")
            << named({"Data\\a", "data\\b", "DATA\\Sub\\c", "data\\sub\\d"})
            << QStringList{u"/ 4 10"_s, u"  Data 4 10"_s, u"    Sub 2 7"_s} << QList<int>{1, 1, 2, 2};
#ifndef Q_OS_WIN
    // Windows refuses such names; extraction elsewhere takes them as Windows would.
    QTest::newRow("trailing dots and spaces make no other folder")
            << named({"maps\\a", "maps.\\b", "maps \\c"})
            << QStringList{u"/ 3 6"_s, u"  maps 3 6"_s} << QList<int>{1, 1, 1};
#endif
    QTest::newRow("a file and then a folder of its name: the later one lies at the top")
            << named({"x", "x\\y"}) << QStringList{u"/ 2 3"_s} << QList<int>{0, 0};
    QTest::newRow("a folder and then a file of its name: the file lies at the top")
            << named({"x\\y", "X"}) << QStringList{u"/ 2 3"_s, u"  x 1 1"_s} << QList<int>{1, 0};
    QTest::newRow("refused names lie at the top, negative sizes count as none")
            << IndexRecords{{"..\\a", 0, 5, 0, 0, 100}, {"d\\e", 0, -7, 0, 0, 100}}
            << QStringList{u"/ 2 5"_s, u"  d 1 0"_s} << QList<int>{0, 1};
}

void tst_FolderTree::foldersFromNames()
{
    QFETCH(IndexRecords, records);
    QFETCH(QStringList, tree);
    QFETCH(QList<int>, folderOfEntry);
    const EntryRecords entries = entryRecords(records);
    const FolderTree folders(entries, EntryPlaces(entries));
    QCOMPARE(drawn(folders), tree);
    QList<int> found;
    for (int entry = 0; entry < entries.count(); ++entry)
        found << folders.folderOf(entry);
    QCOMPARE(found, folderOfEntry);
    QCOMPARE(folders.parent(0), -1);
    for (int folder = 1; folder < folders.count(); ++folder) {
        const std::vector<int> &siblings = folders.children(folders.parent(folder));
        QCOMPARE(siblings[std::size_t(folders.row(folder))], folder);
    }
}

void tst_FolderTree::holdsItsEntriesAndThoseBelow()
{
    // Folders: 1 a, 2 a\b, 3 a\b\c, 4 d.
    const EntryRecords entries = entryRecords(named({"top", "a\\1", "a\\b\\2", "a\\b\\c\\3", "d\\4"}));
    const FolderTree folders(entries, EntryPlaces(entries));
    const auto held = [&](int folder, bool below) {
        QList<int> found;
        for (int entry = 0; entry < entries.count(); ++entry) {
            if (folders.holds(folder, entry, below))
                found << entry;
        }
        return found;
    };
    QCOMPARE(held(0, true), (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(held(0, false), QList<int>{0});
    QCOMPARE(held(1, true), (QList<int>{1, 2, 3}));
    QCOMPARE(held(1, false), QList<int>{1});
    QCOMPARE(held(2, true), (QList<int>{2, 3}));
    QCOMPARE(held(3, true), QList<int>{3});
    QCOMPARE(held(4, true), QList<int>{4});
}

void tst_FolderTree::theModelShowsTheTreeUnderAllEntries()
{
    IndexTableModel table;
    FolderTreeModel model(table);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.setEntries(entryRecords({{"data\\a", 0, 2048, 0, 0, 100}, {"data\\b\\c", 0, 1, 0, 0, 100},
                                   {"top", 0, 3, 0, 0, 100}}),
                     4000);
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex root = model.index(0, 0);
    const auto texts = [&](const QModelIndex &folder) {
        return QStringList{folder.data().toString(),
                           folder.siblingAtColumn(FolderTreeModel::EntriesColumn).data().toString(),
                           folder.siblingAtColumn(FolderTreeModel::SizeColumn).data().toString()};
    };
    QCOMPARE(texts(root), (QStringList{u"All entries"_s, u"3"_s, u"2.0 KiB"_s}));
    QCOMPARE(root.data(FolderTreeModel::FolderRole).toInt(), 0);
    QCOMPARE(model.rowCount(root), 1);
    const QModelIndex data = model.index(0, 0, root);
    QCOMPARE(texts(data), (QStringList{u"data"_s, u"2"_s, u"2.0 KiB"_s}));
    QCOMPARE(data.siblingAtColumn(FolderTreeModel::SizeColumn).data(Qt::ToolTipRole).toString(),
             u"2,049 bytes"_s);
    const QModelIndex b = model.index(0, 0, data);
    QCOMPARE(texts(b), (QStringList{u"b"_s, u"1"_s, u"1 byte"_s}));
    QCOMPARE(model.parent(b), data);
    QCOMPARE(model.folderIndex(b.data(FolderTreeModel::FolderRole).toInt()), b);

    // The next load's folders.
    table.setEntries(entryRecords({{"other\\x", 0, 1, 0, 0, 100}}), 4000);
    QCOMPARE(model.rowCount(model.index(0, 0)), 1);
    QCOMPARE(model.index(0, 0, model.index(0, 0)).data().toString(), u"other"_s);
}

QTEST_GUILESS_MAIN(tst_FolderTree)
#include "tst_foldertree.moc"
