/*
 * Tests IndexRowsModel on top of an IndexTableModel loaded with six fixed entries. Around each
 * run, init() builds the table, the rows model and a model tester, and cleanup() takes them down
 * in reverse. The tests change sorting, folder, pattern or the loaded entries and compare the
 * entry numbers that come back, so results name entries of the table, not row positions.
 */
#include "core/archive/indexrowsmodel.h"
#include "core/archive/indextablemodel.h"
#include "indexarchives.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Folders: 1 maps, 2 maps\forest, 3 sound. Sizes from 60 down to 10.
IndexRecords records()
{
    // An entry's number in the tests is its place in this list, from 0. Its size stands third and
    // its offset last. Maps\d.tga differs from maps in case alone and still belongs to folder 1.
    return {{"readme.txt", 0, 60, 0, 0, 100}, {"maps\\a.map", 0, 50, 0, 0, 200},
            {"maps\\forest\\b.map", 0, 40, 0, 0, 300}, {"sound\\c.wav", 0, 30, 0, 0, 400},
            {"Maps\\d.tga", 0, 20, 0, 0, 500}, {"maps\\forest\\e.tga", 0, 10, 0, 0, 600}};
}

} // namespace

// The index window's rows: a folder's entries, those a text finds, in a column's order, and
// the selection kept across the changes.
class tst_IndexRowsModel final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheChosenRows_data();
    void showsTheChosenRows();
    void aChangeKeepsTheSelectionOfTheRowsThatStay();
    void aLoadShowsAllEntriesAgain();

private:
    QList<int> shown() const;

    std::unique_ptr<IndexTableModel> table;
    std::unique_ptr<IndexRowsModel> rows;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

void tst_IndexRowsModel::init()
{
    table = std::make_unique<IndexTableModel>();
    rows = std::make_unique<IndexRowsModel>(*table);
    // Attached before the load, so that the tester also watches the reset that setEntries()
    // causes.
    tester = std::make_unique<QAbstractItemModelTester>(
            rows.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    table->setEntries(entryRecords(records()), 1000);
}

// Reverse order of init(), since the tester watches rows and rows refers to the table. Without the
// resets, the next init() would replace the table while the old rows model still stood on it.
void tst_IndexRowsModel::cleanup()
{
    tester.reset();
    rows.reset();
    table.reset();
}

// Reads the entry numbers from top to bottom and checks on the way that rowOf() and mapToSource()
// agree with entryAt(). A mismatch ends the program through qFatal(), because QCOMPARE() by
// default leaves with a plain return, which a function with a result can't do.
QList<int> tst_IndexRowsModel::shown() const
{
    QList<int> entries;
    for (int row = 0; row < rows->rowCount(); ++row) {
        entries << rows->entryAt(row);
        if (rows->rowOf(rows->entryAt(row)) != row)
            qFatal("rowOf() is not entryAt()'s inverse");
        if (rows->mapToSource(rows->index(row, 1)) != table->index(rows->entryAt(row), 1))
            qFatal("a row does not map to its entry");
    }
    return entries;
}

void tst_IndexRowsModel::showsTheChosenRows_data()
{
    QTest::addColumn<int>("folder");
    QTest::addColumn<bool>("below");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("sortColumn");  // -1: as listed
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QList<int>>("entries");

    QTest::newRow("all entries") << 0 << true << QString() << -1 << false << QList<int>{0, 1, 2, 3, 4, 5};
    QTest::newRow("at the top only") << 0 << false << QString() << -1 << false << QList<int>{0};
    QTest::newRow("a folder with the one below it, of either case")
            << 1 << true << QString() << -1 << false << QList<int>{1, 2, 4, 5};
    QTest::newRow("a folder without the one below it") << 1 << false << QString() << -1 << false
                                                       << QList<int>{1, 4};
    QTest::newRow("the folder below") << 2 << true << QString() << -1 << false << QList<int>{2, 5};
    QTest::newRow("found in a folder") << 1 << true << u"*.tga"_s << -1 << false << QList<int>{4, 5};
    QTest::newRow("found everywhere") << 0 << true << u"forest"_s << -1 << false << QList<int>{2, 5};
    QTest::newRow("found nowhere") << 3 << true << u"map"_s << -1 << false << QList<int>{};
    QTest::newRow("by size") << 1 << true << QString() << int(IndexTableModel::SizeColumn) << false
                             << QList<int>{5, 4, 2, 1};
    // The whole path decides: in descending order forest\e and forest\b come before d and a,
    // whatever the case of Maps.
    QTest::newRow("by name, descending, without regard to case")
            << 0 << true << QString() << int(IndexTableModel::NameColumn) << true
            << QList<int>{3, 0, 5, 2, 4, 1};
    QTest::newRow("by number, descending") << 0 << true << u"map"_s << int(IndexTableModel::NumberColumn)
                                           << true << QList<int>{5, 4, 2, 1};
}

void tst_IndexRowsModel::showsTheChosenRows()
{
    QFETCH(int, folder);
    QFETCH(bool, below);
    QFETCH(QString, pattern);
    QFETCH(int, sortColumn);
    QFETCH(bool, descending);
    QFETCH(QList<int>, entries);
    static const QStringList FolderNames = {QString(), u"maps"_s, u"forest"_s, u"sound"_s};
    // Ties the folder numbers in the data to names, so a change in the numbering fails here and
    // not as a puzzling list of rows.
    QCOMPARE(table->folders().name(folder), FolderNames[folder]);
    // Sorting comes first, so the two filter calls below have to keep an order already set.
    if (sortColumn >= 0)
        rows->sort(sortColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    rows->setFolder(folder, below);
    rows->setPattern(pattern);
    QCOMPARE(shown(), entries);
    QCOMPARE(rows->folder(), folder);
    for (int entry = 0; entry < table->rowCount(); ++entry)
        QCOMPARE(rows->rowOf(entry) >= 0, entries.contains(entry));
}

void tst_IndexRowsModel::aChangeKeepsTheSelectionOfTheRowsThatStay()
{
    QItemSelectionModel selection(rows.get());
    const auto select = [&](int entry) {
        selection.select(rows->index(rows->rowOf(entry), 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    // selectedRows() counts a row only if all its columns are selected, which is why select uses
    // the Rows flag. The entries are sorted so that the order of selection and of rows plays no
    // part.
    const auto selected = [&] {
        QList<int> entries;
        for (const QModelIndex &row : selection.selectedRows())
            entries << rows->entryAt(row.row());
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    select(0);
    select(2);
    select(5);
    selection.setCurrentIndex(rows->index(rows->rowOf(2), 0), QItemSelectionModel::NoUpdate);
    rows->sort(IndexTableModel::SizeColumn, Qt::AscendingOrder);
    QCOMPARE(selected(), (QList<int>{0, 2, 5}));
    // Entry 0 lies outside folder 2 and drops out, while entry 2 stays selected and current. The
    // pattern after it hides entry 2 too, and the current index turns invalid.
    rows->setFolder(2, true);
    QCOMPARE(selected(), (QList<int>{2, 5}));
    QCOMPARE(rows->entryAt(selection.currentIndex().row()), 2);
    rows->setPattern(u"e.tga"_s);
    QCOMPARE(selected(), QList<int>{5});
    QVERIFY(!selection.currentIndex().isValid());
    // What went stays gone.
    rows->setFolder(0, true);
    rows->setPattern(QString());
    QCOMPARE(selected(), QList<int>{5});
}

void tst_IndexRowsModel::aLoadShowsAllEntriesAgain()
{
    rows->setFolder(2, false);
    QCOMPARE(shown(), (QList<int>{2, 5}));
    // Both settings have to go back: if below() stayed false, folder 0 would show only z, entry 1,
    // and not x\y.
    table->setEntries(entryRecords({{"x\\y", 0, 1, 0, 0, 100}, {"z", 0, 1, 0, 0, 100}}), 1000);
    QCOMPARE(rows->folder(), 0);
    QVERIFY(rows->below());
    QCOMPARE(shown(), (QList<int>{0, 1}));
    QCOMPARE(rows->headerData(IndexTableModel::SizeColumn, Qt::Horizontal).toString(), u"Size"_s);
}

QTEST_GUILESS_MAIN(tst_IndexRowsModel)
#include "tst_indexrowsmodel.moc"
