#include "arcwriter.h"
#include "core/archive/indextablemodel.h"
#include "core/extract/extractionreport.h"
#include "ondisk.h"
#include "window/archivemapview.h"
#include "window/indexwindow.h"
#include "windowfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QToolTip>

using namespace Qt::StringLiterals;

// The index window: one per archive, its table sorted and filtered, its selection shown in the
// main window and extracted, copied as text; its sums and its map.
class tst_IndexWindow final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneWindowForTheArchiveListed();
    void everyEntryWithItsProblemsAndTheSums();
    void headersSortByValue_data();
    void headersSortByValue();
    void theFindFieldFiltersTheTable();
    void aSelectedRowIsShownInTheMainWindow();
    void anEntryTheMainListDoesNotShowStillShowsItsFields();
    void copyPutsTheSelectedRowsOnTheClipboard();
    void extractSelectedTakesThemInArchiveOrder_data();
    void extractSelectedTakesThemInArchiveOrder();
    void extractSelectedWaitsForACopy();
    void draggingRowsReportsTheirEntries();
    void theMapShowsTheSelectionNamesAndChoosesEntries();

private:
    void openIndex();
    QModelIndex rowIndex(int row, int column = 0) const;
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {});
    void clickHeader(int column);
    QStringList names() const;
    int mapPixelOf(int entry) const;

    std::unique_ptr<WindowFixture> f;
    IndexWindow *index = nullptr;
    QTableView *table = nullptr;
};

void tst_IndexWindow::init()
{
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->complete());
    f->window->show();
    QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
}

void tst_IndexWindow::cleanup()
{
    f.reset();
}

// game.arc: 6 entries, their bytes from 488 on, the last record's past the end at 805.
void tst_IndexWindow::openIndex()
{
    const ArcWriter writer = ArcWriter()
                                     .entry("textures\\stone.tga", "stone-1")
                                     .entry("maps\\level1.map", QByteArray(300, 'm'))
                                     .entry("textures\\stone.tga", "stone-2")
                                     .entry("readme.txt", "hi")
                                     .entry("..\\escape.txt", "x")
                                     .record({"past.bin", 0, 10, 0, 0, 1 << 20});
    QVERIFY(writer.writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    QCOMPARE(f->entryList->count(), 6);
    QTest::keyClick(f->window->windowHandle(), Qt::Key_I, Qt::ControlModifier);
    index = f->window->findChild<IndexWindow *>(u"indexWindow"_s);
    QVERIFY(index);
    QVERIFY(QTest::qWaitForWindowExposed(index));
    table = index->findChild<QTableView *>(u"indexTable"_s);
    QVERIFY(table);
}

QModelIndex tst_IndexWindow::rowIndex(int row, int column) const
{
    return table->model()->index(row, column);
}

void tst_IndexWindow::clickRow(int row, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers,
                      table->visualRect(rowIndex(row, 1)).center());
}

void tst_IndexWindow::clickHeader(int column)
{
    QHeaderView *header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

QStringList tst_IndexWindow::names() const
{
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        texts << rowIndex(row, IndexTableModel::NameColumn).data().toString();
    return texts;
}

int tst_IndexWindow::mapPixelOf(int entry) const
{
    const auto *map = index->findChild<ArchiveMapView *>(u"archiveMap"_s);
    for (int x = 0; x < map->width(); ++x) {
        if (map->pixelAt(x).entry == entry && map->pixelAt(x).kind == ArchiveMap::Kind::Entry)
            return x;
    }
    return -1;
}

void tst_IndexWindow::oneWindowForTheArchiveListed()
{
    openIndex();
    QCOMPARE(index->windowTitle(), u"game.arc – Index"_s);
    QVERIFY(index->isWindow() && !index->isModal());
    f->window->findChild<QAction *>(u"indexAction"_s)->trigger();
    QCOMPARE(f->window->findChildren<IndexWindow *>().size(), 1);

    // Another archive takes its place in the same window, with nothing selected.
    clickRow(1);
    QVERIFY(index->findChild<QPushButton *>(u"extractSelectedButton"_s)->isEnabled());
    QVERIFY(ArcWriter().entry("other.txt", "other").writeTo(f->path(u"other.arc"_s)));
    f->open(f->path(u"other.arc"_s));
    QCOMPARE(f->window->findChildren<IndexWindow *>().size(), 1);
    QCOMPARE(index->windowTitle(), u"other.arc – Index"_s);
    QCOMPARE(names(), QStringList{u"\\other.txt"_s});
    QCOMPARE(index->selectedEntries(), QList<int>());
    QVERIFY(!index->findChild<QPushButton *>(u"extractSelectedButton"_s)->isEnabled());
    QCOMPARE(index->findChild<QLabel *>(u"indexSums"_s)->text(),
             u"Entries: 1    Sum of sizes: 5 bytes    Archive: 93 bytes    "
             u"After the index in no entry: 0 bytes    Entries with problems: 0"_s);

    // Closed, it comes back as it was.
    index->close();
    QVERIFY(!index->isVisible());
    f->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
    QTest::keyClick(f->window->windowHandle(), Qt::Key_I, Qt::ControlModifier);
    QVERIFY(index->isVisible());
    QCOMPARE(f->window->findChildren<IndexWindow *>().size(), 1);
}

void tst_IndexWindow::everyEntryWithItsProblemsAndTheSums()
{
    openIndex();
    QCOMPARE(names(), (QStringList{u"\\textures\\stone.tga"_s, u"\\maps\\level1.map"_s,
                                   u"\\textures\\stone.tga"_s, u"\\readme.txt"_s,
                                   u"\\..\\escape.txt"_s, u"\\past.bin"_s}));
    const auto cell = [&](int row, int column) { return rowIndex(row, column).data().toString(); };
    QCOMPARE(cell(1, IndexTableModel::OffsetColumn), u"495"_s);
    QCOMPARE(cell(1, IndexTableModel::SizeColumn), u"300"_s);
    QCOMPARE(cell(1, IndexTableModel::EndColumn), u"795"_s);
    QStringList problems;
    for (int row = 0; row < 6; ++row)
        problems << cell(row, IndexTableModel::ProblemColumn);
    QCOMPARE(problems[0], QString());
    QVERIFY2(problems[2].startsWith(u"It names the same file as entry 1, \"\\textures\\stone.tga\""_s),
             qPrintable(problems[2]));
    QVERIFY2(problems[4].startsWith(u"The name \"\\..\\escape.txt\" is refused: "_s), qPrintable(problems[4]));
    QVERIFY2(problems[5].contains(u"past the end of the archive, which holds 805 bytes"_s),
             qPrintable(problems[5]));
    QCOMPARE(index->findChild<QLabel *>(u"indexSums"_s)->text(),
             u"Entries: 6    Sum of sizes: 327 bytes    Archive: 805 bytes    "
             u"After the index in no entry: 0 bytes    Entries with problems: 3"_s);
    QCOMPARE(index->findChild<QLabel *>(u"findCount"_s)->text(), u"6 of 6 shown"_s);
}

void tst_IndexWindow::headersSortByValue_data()
{
    QTest::addColumn<QList<int>>("clicked");  // header sections, one click each
    QTest::addColumn<QStringList>("names");

    const QString stone = u"\\textures\\stone.tga"_s;
    const QString level = u"\\maps\\level1.map"_s;
    const QString readme = u"\\readme.txt"_s;
    const QString escape = u"\\..\\escape.txt"_s;
    const QString past = u"\\past.bin"_s;
    QTest::newRow("as listed") << QList<int>{}
                               << QStringList{stone, level, stone, readme, escape, past};
    QTest::newRow("sizes as numbers")
            << QList<int>{IndexTableModel::SizeColumn}
            << QStringList{escape, readme, stone, stone, past, level};
    QTest::newRow("sizes, a second click descending")
            << QList<int>{IndexTableModel::SizeColumn, IndexTableModel::SizeColumn}
            << QStringList{level, past, stone, stone, readme, escape};
    QTest::newRow("names") << QList<int>{IndexTableModel::NameColumn}
                           << QStringList{escape, level, past, readme, stone, stone};
    QTest::newRow("the number restores the archive's order")
            << QList<int>{IndexTableModel::OffsetColumn, IndexTableModel::OffsetColumn,
                          IndexTableModel::NumberColumn}
            << QStringList{stone, level, stone, readme, escape, past};
}

void tst_IndexWindow::headersSortByValue()
{
    QFETCH(QList<int>, clicked);
    QFETCH(QStringList, names);
    openIndex();
    for (const int column : clicked)
        clickHeader(column);
    QCOMPARE(this->names(), names);
}

void tst_IndexWindow::theFindFieldFiltersTheTable()
{
    openIndex();
    auto *field = index->findChild<QLineEdit *>(u"findField"_s);
    QVERIFY(field);
    QTest::keyClick(index->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(field->hasFocus());
    QTest::keyClicks(field, u"*.TGA"_s);
    QCOMPARE(names(), (QStringList{u"\\textures\\stone.tga"_s, u"\\textures\\stone.tga"_s}));
    QCOMPARE(index->findChild<QLabel *>(u"findCount"_s)->text(), u"2 of 6 shown"_s);
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(table->hasFocus());
    QCOMPARE(index->selectedEntries(), QList<int>{0});
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->text(), QString());
    QCOMPARE(names().size(), 6);
    // The main list is not filtered.
    QCOMPARE(f->entryList->count(), 6);
}

void tst_IndexWindow::aSelectedRowIsShownInTheMainWindow()
{
    openIndex();
    clickHeader(IndexTableModel::NameColumn);  // \readme.txt is row 3, entry 3 (counted from 0)
    clickRow(3);
    QCOMPARE(f->entryList->selectedRow(), 3);
    QCOMPARE(f->fieldTexts(), (QStringList{u"\\readme.txt"_s, u"802"_s, u"2"_s, u"0"_s, u"0"_s, u"0"_s}));
    clickRow(1, Qt::ShiftModifier);  // \maps\level1.map chosen last
    QCOMPARE(index->selectedEntries(), (QList<int>{1, 3, 5}));
    QCOMPARE(f->entryList->selectedRow(), 1);
    QCOMPARE(f->fieldTexts()[0], u"\\maps\\level1.map"_s);
    // The main list keeps one row selected.
    QCOMPARE(f->entryList->selectionModel()->selectedRows().size(), 1);
}

void tst_IndexWindow::anEntryTheMainListDoesNotShowStillShowsItsFields()
{
    openIndex();
    f->clickRow(0);
    QTest::keyClick(f->window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(f->window->findChild<QLineEdit *>(u"findField"_s), u"stone"_s);
    clickRow(3);
    QCOMPARE(f->entryList->count(), 2);
    QCOMPARE(f->entryList->selectedRow(), -1);
    QCOMPARE(f->fieldTexts()[0], u"\\readme.txt"_s);
}

void tst_IndexWindow::copyPutsTheSelectedRowsOnTheClipboard()
{
    openIndex();
    clickRow(3);
    clickRow(0, Qt::ControlModifier);
    QApplication::clipboard()->clear();
    QTest::keyClick(index->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             u"#\tName\tOffset\tSize\tEnd\tUNK1\tUNK2\tUNK3\tProblem\n"
             u"1\t\\textures\\stone.tga\t488\t7\t495\t0\t0\t0\t\n"
             u"4\t\\readme.txt\t802\t2\t804\t0\t0\t0\t\n"_s);
}

void tst_IndexWindow::extractSelectedTakesThemInArchiveOrder_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the button") << u"extractSelectedButton"_s;
    QTest::newRow("the context menu") << u"extractSelectedAction"_s;
    QTest::newRow("to a folder, by the button") << u"extractSelectedToButton"_s;
    QTest::newRow("to a folder, by the context menu") << u"extractSelectedToAction"_s;
}

// Chosen last to first in a table sorted backwards: the later entry of one name still wins.
void tst_IndexWindow::extractSelectedTakesThemInArchiveOrder()
{
    QFETCH(QString, how);
    openIndex();
    const bool toAFolder = how.contains(u"To"_s);
    const QString folder = toAFolder ? f->path(u"out"_s) : f->dir.path();
    QVERIFY(QDir().mkpath(folder));
    f->folders.choose(folder);
    clickHeader(IndexTableModel::NumberColumn);  // descending
    clickRow(1);  // entry 4, the refused name
    clickRow(3, Qt::ControlModifier);  // entry 2
    clickRow(5, Qt::ControlModifier);  // entry 0
    QCOMPARE(index->selectedEntries(), (QList<int>{0, 2, 4}));
    if (auto *button = index->findChild<QPushButton *>(how))
        button->click();
    else
        index->findChild<QAction *>(how)->trigger();
    QVERIFY(f->copyEnded());

    QCOMPARE(f->folders.startedIn.size(), toAFolder ? 1 : 0);
    QCOMPARE(fileContents(folder + u"/textures/stone.tga"_s), QByteArray("stone-2"));
    QVERIFY(!QFile::exists(folder + u"/maps"_s));
    QVERIFY(!QFile::exists(folder + u"/readme.txt"_s));
    QCOMPARE(f->messages.failures.size(), 1u);
    const QStringList lines = f->messages.failures[0].description.split(u"\r\n"_s);
    QCOMPARE(lines.first(), u"1 of 3 entries could not be extracted:"_s);
    QVERIFY2(lines[2].startsWith(u"    \\..\\escape.txt: "_s), qPrintable(lines[2]));
    QCOMPARE(lines.last(), extractedText(2, folder, 6));
    QCOMPARE(lines.last(),
             u"2 of 6 entries were extracted to \"%1\"."_s.arg(QDir::toNativeSeparators(folder)));
}

// A drag of selected rows reports their entries, in archive order, for the main window to drag
// out (what the drag then carries is tst_EntryDragData's).
void tst_IndexWindow::draggingRowsReportsTheirEntries()
{
    openIndex();
    // The main window would start a drag of its own, which waits for the mouse to be released.
    QObject::disconnect(index, &IndexWindow::dragRequested, nullptr, nullptr);
    QSignalSpy dragged(index, &IndexWindow::dragRequested);
    clickRow(3);
    clickRow(1, Qt::ControlModifier);
    const QPoint from = table->visualRect(rowIndex(1, 1)).center();
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, from);
    // The view takes the first move as the start of a drag, and drags once the pointer is far
    // enough from where it was pressed.
    for (const int distance : {1, 4 * QApplication::startDragDistance()}) {
        const QPoint to = from + QPoint(0, distance);
        QMouseEvent move(QEvent::MouseMove, to, table->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &move);
    }
    QCOMPARE(dragged.size(), 1);
    QCOMPARE(dragged[0][0].value<QWidget *>(), table);
    QVERIFY(!dragged[0][1].value<QPixmap>().isNull());
    QCOMPARE(dragged[0][2].value<QList<int>>(), (QList<int>{1, 3}));
}

void tst_IndexWindow::extractSelectedWaitsForACopy()
{
    openIndex();
    auto *extract = index->findChild<QPushButton *>(u"extractSelectedButton"_s);
    auto *extractTo = index->findChild<QPushButton *>(u"extractSelectedToButton"_s);
    QVERIFY(!extract->isEnabled() && !extractTo->isEnabled());  // nothing selected
    clickRow(1);
    QVERIFY(extract->isEnabled() && extractTo->isEnabled());

    f->copy.holdAt(0, 1);
    extract->click();
    QTRY_VERIFY(f->copy.holding());
    QVERIFY(!extract->isEnabled() && !extractTo->isEnabled());
    QVERIFY(!index->findChild<QAction *>(u"extractSelectedAction"_s)->isEnabled());
    QVERIFY(!f->openButton->isEnabled() && !f->extractAllAction->isEnabled());
    f->copy.release();
    QVERIFY(f->copyEnded());
    QVERIFY(extract->isEnabled() && extractTo->isEnabled());
    QCOMPARE(f->messages.informations, QStringList{extractedText(1, f->dir.path(), 6)});
    QCOMPARE(fileContents(f->path(u"maps/level1.map"_s)), QByteArray(300, 'm'));
}

void tst_IndexWindow::theMapShowsTheSelectionNamesAndChoosesEntries()
{
    openIndex();
    auto *map = index->findChild<ArchiveMapView *>(u"archiveMap"_s);
    QVERIFY(map);
    const int x = mapPixelOf(1);
    QVERIFY(x >= 0);

    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(x, map->height() / 2));
    QCOMPARE(index->selectedEntries(), QList<int>{1});
    QCOMPARE(f->entryList->selectedRow(), 1);
    const QImage drawn = map->grab().toImage();
    QCOMPARE(drawn.pixelColor(x, 3), ArchiveMapView::selectedColour());
    QCOMPARE(drawn.pixelColor(x, map->height() - 3).rgb(),
             ArchiveMapView::colour(ArchiveMap::Kind::Entry).darker(130).rgb());
    QCOMPARE(drawn.pixelColor(mapPixelOf(0), 3), ArchiveMapView::colour(ArchiveMap::Kind::Entry));
    QCOMPARE(drawn.pixelColor(1, 3), ArchiveMapView::colour(ArchiveMap::Kind::Index));

    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel"))
            window->hide();
    }
    QHelpEvent help(QEvent::ToolTip, QPoint(x, 5), map->mapToGlobal(QPoint(x, 5)));
    QCoreApplication::sendEvent(map, &help);
    QVERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains(u"Entry 2, &quot;\\maps\\level1.map&quot;: bytes 495 to 794"_s),
             qPrintable(QToolTip::text()));
}

QTEST_MAIN(tst_IndexWindow)
#include "tst_indexwindow.moc"
