#include "core/archive/entrylistmodel.h"
#include "core/archive/indexload.h"
#include "core/archive/detailfields.h"
#include "recordcases.h"
#include "window/entrylist.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The entry list over the rows of its model, beside the list as it was before it had a model:
// a QListWidget holding one item per row, the text and item data the load gave it.
class tst_EntryList final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsAreTheFormerListsRows();
    void screenReaderNamesRowsAsTheFormerList();
    void aLoadReplacesTheRows();
    void controlCharactersShowAsTheirCodes();

private:
    // Loads the archive of every record case into the model, and fills the former list with
    // the texts those cases give.
    void loadRecordCases();
    void place(QWidget *list, int left);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    EntryTable m_table;
    std::unique_ptr<EntryListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    EntryList *m_list = nullptr;
    QListWidget *m_former = nullptr;
};

void tst_EntryList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_table = EntryTable();
    m_model = std::make_unique<EntryListModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_window = std::make_unique<QWidget>();
    m_window->resize(500, 440);
    m_list = new EntryList(m_window.get());
    m_list->setModel(m_model.get());
    m_former = new QListWidget(m_window.get());
    m_former->setUniformItemSizes(true);
    for (QAbstractItemView *list : {static_cast<QAbstractItemView *>(m_list),
                                    static_cast<QAbstractItemView *>(m_former)})
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    place(m_list, 8);
    place(m_former, 250);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_EntryList::cleanup()
{
    m_window.reset();
    m_tester.reset();
    m_model.reset();
}

// As large as the window's list, which shows the longest names clipped.
void tst_EntryList::place(QWidget *list, int left)
{
    list->setGeometry(left, 8, 225, 420);
}

void tst_EntryList::loadRecordCases()
{
    const QString path = m_dir->filePath(u"cases.arc"_s);
    QFile file(path);
    const QByteArray bytes = recordCasesArchive();
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    // A load before, so that the columns do not start at 1.
    loadIndex(path, m_table);
    m_model->setEntries(loadIndex(path, m_table).entries);

    m_former->clear();
    const int firstColumn = int(recordCases().size()) + 1;
    for (const RecordCase &recordCase : recordCases()) {
        auto *item = new QListWidgetItem(recordCase.texts[FileNameField]);
        item->setData(Qt::UserRole, firstColumn + m_former->count());
        m_former->addItem(item);
    }
}

void tst_EntryList::rowsAreTheFormerListsRows()
{
    loadRecordCases();
    QCOMPARE(m_list->count(), m_former->count());
    for (int row = 0; row < m_former->count(); ++row) {
        const QByteArray name = recordCases()[std::size_t(row)].name;
        const QModelIndex index = m_model->index(row);
        const QListWidgetItem *item = m_former->item(row);
        QVERIFY2(index.data() == item->text(), name.constData());
        QVERIFY2(m_list->itemData(row) == item->data(Qt::UserRole).toInt(), name.constData());
        // What the window shows of the row's entry.
        QVERIFY2(m_table.column(m_list->itemData(row)) == recordCases()[std::size_t(row)].texts,
                 name.constData());
        // Where the row stands and how wide its text would be: the width rules and the
        // tooltips of clipped names go by these.
        QVERIFY2(m_list->visualRect(index) == m_former->visualItemRect(item), name.constData());
        const QModelIndex formerIndex = m_former->indexFromItem(item);
        QVERIFY2(m_list->sizeHintForIndex(index) == m_former->sizeHintForIndex(formerIndex),
                 name.constData());
    }
}

void tst_EntryList::screenReaderNamesRowsAsTheFormerList()
{
    loadRecordCases();
    m_list->setCurrentIndex(m_model->index(2));
    m_former->setCurrentRow(2);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_list);
    QAccessibleInterface *former = QAccessible::queryAccessibleInterface(m_former);
    QVERIFY(list && former && list->tableInterface() && former->tableInterface());
    QCOMPARE(list->role(), former->role());
    QCOMPARE(list->childCount(), former->childCount());
    QCOMPARE(list->tableInterface()->selectedCellCount(), 1);
    for (int row = 0; row < m_former->count(); ++row) {
        const QByteArray name = recordCases()[std::size_t(row)].name;
        QAccessibleInterface *cell = list->tableInterface()->cellAt(row, 0);
        QAccessibleInterface *formerCell = former->tableInterface()->cellAt(row, 0);
        QVERIFY2(cell && formerCell, name.constData());
        QVERIFY2(cell->role() == QAccessible::ListItem, name.constData());
        QVERIFY2(cell->role() == formerCell->role(), name.constData());
        const QString text = recordCases()[std::size_t(row)].texts[FileNameField];
        QVERIFY2(cell->text(QAccessible::Name) == text, name.constData());
        QVERIFY2(cell->text(QAccessible::Name) == formerCell->text(QAccessible::Name),
                 name.constData());
        QVERIFY2(cell->state().selected == (row == 2), name.constData());
        QVERIFY2(cell->state().selected == formerCell->state().selected, name.constData());
        QVERIFY2(cell->state().focused == formerCell->state().focused, name.constData());
        // On the screen, each within its own list.
        QVERIFY2(cell->rect().translated(-m_list->mapToGlobal(QPoint()))
                         == formerCell->rect().translated(-m_former->mapToGlobal(QPoint())),
                 name.constData());
    }
}

void tst_EntryList::aLoadReplacesTheRows()
{
    loadRecordCases();
    m_list->setCurrentIndex(m_model->index(1));
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);

    const QString path = m_dir->filePath(u"three.arc"_s);
    QVERIFY(ArcWriter().entry("a", "1").entry("b", "2").entry("c", "3").writeTo(path));
    m_model->setEntries(loadIndex(path, m_table).entries);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(m_list->count(), 3);
    QCOMPARE(m_list->itemData(0), m_table.lastColumn() - 2);
    QCOMPARE(m_model->index(2).data(), u"\\c"_s);
    QCOMPARE(m_list->selectedRow(), -1);
    QCOMPARE(m_list->currentRow(), -1);

    m_model->setEntries(loadIndex(m_dir->filePath(u"missing.arc"_s), m_table).entries);
    QCOMPARE(m_list->count(), 0);
}

// As messages show them: a tab would look like spaces, others like nothing or a box. The entry
// keeps its name: the fields show it as it is, and Extract refuses it.
void tst_EntryList::controlCharactersShowAsTheirCodes()
{
    const QString path = m_dir->filePath(u"controls.arc"_s);
    QVERIFY(ArcWriter().entry("a\tb.txt", "1").entry("c\x01" "d\x7F", "2").writeTo(path));
    m_model->setEntries(loadIndex(path, m_table).entries);
    QCOMPARE(m_model->index(0).data().toString(), u"\\a[U+0009]b.txt"_s);
    QCOMPARE(m_model->index(1).data().toString(), u"\\c[U+0001]d[U+007F]"_s);
    QCOMPARE(m_table.column(m_list->itemData(0))[FileNameField], u"\\a\tb.txt"_s);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_list);
    QVERIFY(list && list->tableInterface());
    QCOMPARE(list->tableInterface()->cellAt(0, 0)->text(QAccessible::Name), u"\\a[U+0009]b.txt"_s);
}

QTEST_MAIN(tst_EntryList)
#include "tst_entrylist.moc"
