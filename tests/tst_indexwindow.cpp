/*
 * Drives the index window with simulated mouse and keyboard input, and compares what its table,
 * tree, map and labels show with archives whose bytes are known. Each test starts from a fresh
 * fixture, then calls openIndex or openBrowsed, which write an archive to disk, open it in the
 * main window and bring up the index by Ctrl+I. That step sets the index and table pointers which
 * the other helpers use, so it has to come before them. The tests count entries from 0 in archive
 * order, while the texts in the window count them from 1.
 */
#include "arcwriter.h"
#include "core/archive/indextablemodel.h"
#include "core/extract/extractionreport.h"
#include "ondisk.h"
#include "window/archivemapview.h"
#include "window/indexwindow.h"
#include "window/preview/previewwindow.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QAbstractProxyModel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The files below folder, by their paths from it, in order.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden files are listed too, so that a stray one would make a comparison fail. A folder left
    // empty goes unnoticed, since directories themselves are not listed.
    QDirIterator found(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (found.hasNext())
        files << QDir(folder).relativeFilePath(found.next());
    // The iterator promises no order. The sort goes by character code, which puts "Data/Sub/b"
    // before "Data/a.dds", as "S" comes before "a".
    files.sort();
    return files;
}

} // namespace

// The index window: one per archive, its table sorted and filtered, its selection shown in the
// main window and extracted, copied as text; its sums and its map.
class tst_IndexWindow final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before each test function and each of its data rows, and cleanup after it,
    // so no archive, selection or sort order carries over from one to the next.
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
    void theWheelZoomsTheMapAroundThePointer();
    void theTreeChoosesTheEntriesShown();
    void aMapClickShowsTheEntryInItsFolder();
    void selectByTypeThenExtractSelectedWritesExactlyThose_data();
    void selectByTypeThenExtractSelectedWritesExactlyThose();
    void theKeysOpenThePreview_data();
    void theKeysOpenThePreview();
    void theKeysFindAndCopy();
    void theStatusBarSumsTheSelectionAndTheMapCanBeHidden();

private:
    // These helpers are plain methods and not slots, because Qt Test would run a private slot as a
    // test of its own.
    void openIndex();
    void openBrowsed();
    void openArchive(const ArcWriter &writer, const QString &name);
    void chooseFolder(const QStringList &path, bool below = true);
    QList<int> shownEntries() const;
    QAction *kindAction(const QString &text);
    QAction *action(const QString &name) const;
    void run(const QString &name, const QString &how);
    IndexTableModel *tableModel() const;
    QStringList folderNames() const;
    QModelIndex rowIndex(int row, int column = 0) const;
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {});
    void clickHeader(int column);
    QStringList names() const;
    int mapPixelOf(int entry) const;

    // Owns the main window, and through it the index window, which is its child.
    std::unique_ptr<WindowFixture> f;
    // Borrowed from the main window, as is the table below. Both are set by openArchive and are
    // good until cleanup destroys the fixture.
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
    // Takes the main window and its child windows with it, so index and table must not be used
    // again before the next openArchive.
    f.reset();
}

// game.arc: 6 entries, their bytes from 488 on, the last record's past the end at 805.
void tst_IndexWindow::openIndex()
{
    // The data follows in the order of the calls: 7 bytes at 488, 300 at 495, 7 at 795, 2 at 802
    // and 1 at 804, which ends at 805. The last call adds a record of size 10 without any data for
    // it.
    openArchive(ArcWriter()
                        .entry("textures\\stone.tga", "stone-1")
                        .entry("maps\\level1.map", QByteArray(300, 'm'))
                        .entry("textures\\stone.tga", "stone-2")
                        .entry("readme.txt", "hi")
                        .entry("..\\escape.txt", "x")
                        .record({"past.bin", 0, 10, 0, 0, 1 << 20}),
                u"game.arc"_s);
}

// browse.arc: names in one folder of three spellings, a name through another's file, kinds by
// name and by bytes. Folders: Data (entries 0 to 2) and Data\Sub (1 and 2); 3 to 5 at the top.
void tst_IndexWindow::openBrowsed()
{
    // These 8 bytes start two entries, making them 1,024 and 512 bytes long. One of the two has no
    // extension, so its kind has to come from the bytes.
    const QByteArray dds = "DDS |" + QByteArray(3, '\0');
    openArchive(ArcWriter()
                        .entry("Data\\a.dds", dds + QByteArray(1016, '\0'))
                        .entry("data\\Sub\\b", dds + QByteArray(504, '\0'))
                        .entry("DATA\\sub\\c.txt", "text")
                        .entry("x", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"))
                        .entry("x\\y.wav", "RIFF")
                        .entry("top.ogg", "OggS"),
                u"browse.arc"_s);
}

// Opens the archive in the main window, then the index window over it, and returns once the window
// can be clicked and its kinds are known.
void tst_IndexWindow::openArchive(const ArcWriter &writer, const QString &name)
{
    QVERIFY(writer.writeTo(f->path(name)));
    f->open(f->path(name));
    // Both archives hold six entries. A helper for an archive of another size would have to pass
    // its own count.
    QCOMPARE(f->entryList->count(), 6);
    // The key goes to the native window and not to a widget, so it takes the path of a real
    // shortcut. The index window is looked up afterwards, as it may not exist before.
    QTest::keyClick(f->window->windowHandle(), Qt::Key_I, Qt::ControlModifier);
    index = f->window->findChild<IndexWindow *>(u"indexWindow"_s);
    QVERIFY(index);
    // Clicks are aimed by the rectangles of cells and headers, which are settled once the window
    // is laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(index));
    table = index->findChild<QTableView *>(u"indexTable"_s);
    QVERIFY(table);
    // Kinds can still be pending after the window is shown. The type column, the counts in the
    // kind menu and the copied text depend on them, so the tests start when none is left.
    QTRY_COMPARE(tableModel()->kindsPending(), 0);
}

// Chooses the folder at path below "All entries" in the tree, by a click on it.
void tst_IndexWindow::chooseFolder(const QStringList &path, bool below)
{
    auto *tree = index->findChild<QTreeView *>(u"folderTree"_s);
    auto *check = index->findChild<QCheckBox *>(u"includeSubfolders"_s);
    // The box is clicked only when its state differs from below. The click goes near the left
    // edge, on the box itself, because a check box can be wider than its label and ignores clicks
    // beyond it.
    if (check->isChecked() != below)
        QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(4, check->height() / 2));
    // The walk starts at "All entries", so an empty path chooses that row itself.
    QModelIndex folder = tree->model()->index(0, 0);
    for (const QString &name : path) {
        tree->expand(folder);
        // Looks among the direct children of the folder reached so far and stops at the first
        // exact match. The parent was expanded just before, as a row in a collapsed folder has no
        // rectangle to click.
        const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0, folder),
                                                           Qt::DisplayRole, name, 1, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        folder = found.front();
    }
    // Scrolling comes before visualRect, which gives a position outside the viewport for a row
    // that is scrolled away.
    tree->scrollTo(folder);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(folder).center());
    // Confirms that the click landed on the row meant, so that a missed click is not taken for a
    // wrong filter later.
    QCOMPARE(tree->currentIndex(), folder);
}

// The entries in the table's present order, after its sort and filter. The number column counts
// from 1, so a cell showing "3" gives entry 2.
QList<int> tst_IndexWindow::shownEntries() const
{
    QList<int> entries;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        entries << rowIndex(row, IndexTableModel::NumberColumn).data().toInt() - 1;
    return entries;
}

// The item of "Select", "By type" named text, as the menu shows it when it opens.
QAction *tst_IndexWindow::kindAction(const QString &text)
{
    auto *menu = index->findChild<QMenu *>(u"kindMenu"_s);
    // Emitting the signal runs the slots that prepare the menu, without opening a popup. The items
    // are read after it, since their texts carry counts such as "DDS (2)".
    QMetaObject::invokeMethod(menu, "aboutToShow");
    for (QAction *item : menu->actions()) {
        if (item->text() == text)
            return item;
    }
    // The texts that were found are written out, so that a changed count or label can be seen from
    // the test's log.
    qWarning() << "no item" << text << "among" << [&] {
        QStringList texts;
        for (QAction *item : menu->actions())
            texts << item->text();
        return texts;
    }();
    return nullptr;
}

QAction *tst_IndexWindow::action(const QString &name) const
{
    auto *found = index->findChild<QAction *>(name);
    // Ends the whole test program for an unknown name, so callers can use the result without
    // checking it for null.
    if (!found)
        qFatal("no action %s", qPrintable(name));
    return found;
}

// Chooses the action by its button on the tool bar, as the table's context menu does, or by
// its key in the table.
void tst_IndexWindow::run(const QString &name, const QString &how)
{
    QAction *chosen = action(name);
    if (how == u"tool bar"_s) {
        auto *tools = index->findChild<QToolBar *>(u"indexTools"_s);
        // A tool bar makes its own button for an action, and widgetForAction finds it. Clicking
        // that button also tests that the action is on the bar.
        QTest::mouseClick(tools->widgetForAction(chosen), Qt::LeftButton);
    } else if (how == u"menu"_s) {
        // A context menu made from a widget's actions can offer only those added to it, so the
        // table must hold this one. trigger() does nothing on a disabled action, just as a
        // disabled menu item would.
        QVERIFY(table->actions().contains(chosen));
        chosen->trigger();
    } else {
        // Other values of how are read as key sequences, such as "Ctrl+Shift+E" or "Space". The
        // table takes the focus first, so that the keys mean what they mean to a user working in
        // it.
        table->setFocus();
        QTest::keySequence(table, QKeySequence(how));
    }
}

// Reaches past the sort and filter to the model with the entries. The casts are unchecked and rely
// on exactly one proxy model standing between the view and IndexTableModel.
IndexTableModel *tst_IndexWindow::tableModel() const
{
    return static_cast<IndexTableModel *>(static_cast<QAbstractProxyModel *>(table->model())->sourceModel());
}

// "<indent><name> <entries> <size>", a line for each folder shown, in the tree's order.
QStringList tst_IndexWindow::folderNames() const
{
    auto *tree = index->findChild<QTreeView *>(u"folderTree"_s);
    QStringList lines;
    // A std::function, because the lambda calls itself. It walks the model depth first, so folders
    // collapsed in the view are listed as well.
    std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int depth) {
        for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
            const QModelIndex folder = tree->model()->index(row, 0, parent);
            // Two spaces for each level: "Sub" below "Data" below "All entries" is at depth 2 and
            // gives "    Sub 2 516 bytes".
            lines << QString(2 * depth, u' ') + folder.data().toString() + u' '
                            + folder.siblingAtColumn(1).data().toString() + u' '
                            + folder.siblingAtColumn(2).data().toString();
            walk(folder, depth + 1);
        }
    };
    walk(QModelIndex(), 0);
    return lines;
}

// The row is counted in the table as sorted and filtered, so the same row can mean another entry
// after a click on a header.
QModelIndex tst_IndexWindow::rowIndex(int row, int column) const
{
    return table->model()->index(row, column);
}

// Clicks the cell in column 1. visualRect gives viewport coordinates, so the viewport receives the
// click, with Ctrl or Shift passed on to add to the selection or extend it.
void tst_IndexWindow::clickRow(int row, Qt::KeyboardModifiers modifiers)
{
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers,
                      table->visualRect(rowIndex(row, 1)).center());
}

void tst_IndexWindow::clickHeader(int column)
{
    QHeaderView *header = table->horizontalHeader();
    // The middle of the section is clicked, since a press near its edge would resize the column
    // instead of sorting. The position already allows for horizontal scrolling.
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

// The leftmost pixel that stands for the entry, or -1 if no pixel does. An entry of a few bytes
// can be narrower than a pixel, so tests of small entries need to allow for -1.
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
    // The index is asked for a second time while it is open, which must not make a second window.
    f->window->findChild<QAction *>(u"indexAction"_s)->trigger();
    QCOMPARE(f->window->findChildren<IndexWindow *>().size(), 1);

    // Another archive takes its place in the same window, with nothing selected.
    clickRow(1);
    // A row is selected first, so that the empty selection and the disabled action checked below
    // come from the change of archive.
    QVERIFY(action(u"extractSelectedAction"_s)->isEnabled());
    QVERIFY(ArcWriter().entry("other.txt", "other").writeTo(f->path(u"other.arc"_s)));
    f->open(f->path(u"other.arc"_s));
    QCOMPARE(f->window->findChildren<IndexWindow *>().size(), 1);
    QCOMPARE(index->windowTitle(), u"other.arc – Index"_s);
    QCOMPARE(names(), QStringList{u"\\other.txt"_s});
    QCOMPARE(index->selectedEntries(), QList<int>());
    QVERIFY(!action(u"extractSelectedAction"_s)->isEnabled());
    // One entry of 5 bytes in an archive of 93 leaves 88 bytes for what comes before it.
    QCOMPARE(index->findChild<QLabel *>(u"indexSums"_s)->text(),
             u"Entries: 1    Sum of sizes: 5 bytes    Archive: 93 bytes    "
             u"After the index in no entry: 0 bytes    Entries with problems: 0"_s);
    // The entry lies in no folder, so "All entries" is the only row in the tree.
    QCOMPARE(folderNames(), QStringList{u"All entries 1 5 bytes"_s});

    // Closed, it comes back as it was.
    index->close();
    // The pointer is still used after the close, which therefore must hide the window and not
    // delete it.
    QVERIFY(!index->isVisible());
    // The main window has to be active again before its shortcut can work.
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
    // Entry 1 starts where the 7 bytes of entry 0 end, 488 + 7 = 495. Its end is 495 + 300 = 795,
    // the first byte after it.
    QCOMPARE(cell(1, IndexTableModel::OffsetColumn), u"495"_s);
    QCOMPARE(cell(1, IndexTableModel::SizeColumn), u"300"_s);
    QCOMPARE(cell(1, IndexTableModel::EndColumn), u"795"_s);
    QStringList problems;
    for (int row = 0; row < 6; ++row)
        problems << cell(row, IndexTableModel::ProblemColumn);
    // Of two entries with one name, the first carries no problem and the later one refers back to
    // it. "Entry 1" in that text is row 0 here.
    QCOMPARE(problems[0], QString());
    QVERIFY2(problems[2].startsWith(u"It names the same file as entry 1, \"\\textures\\stone.tga\""_s),
             qPrintable(problems[2]));
    QVERIFY2(problems[4].startsWith(u"The name \"\\..\\escape.txt\" is refused: "_s), qPrintable(problems[4]));
    QVERIFY2(problems[5].contains(u"past the end of the archive, which holds 805 bytes"_s),
             qPrintable(problems[5]));
    // The sum is 7 + 300 + 7 + 2 + 1 + 10 = 327, so it includes the 10 bytes that the last record
    // claims past the end. The three problems are those of rows 2, 4 and 5.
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
    // As numbers the sizes run 1, 2, 7, 7, 10, 300. Sorted as text, "10" and "300" would both come
    // before "7".
    QTest::newRow("sizes as numbers")
            << QList<int>{IndexTableModel::SizeColumn}
            << QStringList{escape, readme, stone, stone, past, level};
    QTest::newRow("sizes, a second click descending")
            << QList<int>{IndexTableModel::SizeColumn, IndexTableModel::SizeColumn}
            << QStringList{level, past, stone, stone, readme, escape};
    // The refused name comes first, because "." sorts before the letters.
    QTest::newRow("names") << QList<int>{IndexTableModel::NameColumn}
                           << QStringList{escape, level, past, readme, stone, stone};
    // The two clicks on the offset column make it the sorted one, so the single click on the
    // number column starts ascending. In a table just opened the same click sorts descending.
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
    // The fetched column hides the method of the same name, which is why the call goes through
    // this.
    QCOMPARE(this->names(), names);
}

void tst_IndexWindow::theFindFieldFiltersTheTable()
{
    openIndex();
    auto *field = index->findChild<QLineEdit *>(u"findField"_s);
    QVERIFY(field);
    QTest::keyClick(index->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(field->hasFocus());
    // The pattern is in capitals and the names are not, so the match must ignore case.
    QTest::keyClicks(field, u"*.TGA"_s);
    QCOMPARE(names(), (QStringList{u"\\textures\\stone.tga"_s, u"\\textures\\stone.tga"_s}));
    QCOMPARE(index->findChild<QLabel *>(u"findCount"_s)->text(), u"2 of 6 shown"_s);
    // Return goes from the field to the table and selects its first row shown, here entry 0.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(table->hasFocus());
    QCOMPARE(index->selectedEntries(), QList<int>{0});
    // The key is sent straight to the field, though the table has the focus by now. Escape empties
    // the field, which brings the filtered rows back.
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
    // By name the rows are entries 4, 1, 5, 3 and the two stones, so Shift from row 3 to row 1
    // takes entries 3, 5 and 1. They are reported in archive order, while the main window follows
    // the row clicked last.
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
    // This clickRow is the fixture's and not the one of this class. The main list is then filtered
    // to its two "stone" entries.
    f->clickRow(0);
    QTest::keyClick(f->window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(f->window->findChild<QLineEdit *>(u"findField"_s), u"stone"_s);
    clickRow(3);
    QCOMPARE(f->entryList->count(), 2);
    // The main list has no row for \readme.txt and so selects none, yet the fields show the entry
    // chosen in the index window.
    QCOMPARE(f->entryList->selectedRow(), -1);
    QCOMPARE(f->fieldTexts()[0], u"\\readme.txt"_s);
}

void tst_IndexWindow::copyPutsTheSelectedRowsOnTheClipboard()
{
    openIndex();
    clickRow(3);
    clickRow(0, Qt::ControlModifier);
    // Emptied first, so that text left by an earlier copy cannot make the comparison pass.
    QApplication::clipboard()->clear();
    QTest::keyClick(index->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    // A header line, then a line for each row with tabs between the cells. A row without a problem
    // ends in a tab, because its last cell is empty.
    QCOMPARE(QApplication::clipboard()->text(),
             u"#\tName\tType\tOffset\tSize\tEnd\tUNK1\tUNK2\tUNK3\tProblem\n"
             u"1\t\\textures\\stone.tga\tTGA\t488\t7\t495\t0\t0\t0\t\n"
             u"4\t\\readme.txt\tText\t802\t2\t804\t0\t0\t0\t\n"_s);
}

void tst_IndexWindow::extractSelectedTakesThemInArchiveOrder_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("how");  // "tool bar", "menu" or a key sequence
    QTest::newRow("the tool bar") << u"extractSelectedAction"_s << u"tool bar"_s;
    QTest::newRow("the context menu") << u"extractSelectedAction"_s << u"menu"_s;
    QTest::newRow("Ctrl+E") << u"extractSelectedAction"_s << u"Ctrl+E"_s;
    QTest::newRow("to a folder, by the tool bar") << u"extractSelectedToAction"_s << u"tool bar"_s;
    QTest::newRow("to a folder, by the context menu") << u"extractSelectedToAction"_s << u"menu"_s;
    QTest::newRow("to a folder, by Ctrl+Shift+E") << u"extractSelectedToAction"_s << u"Ctrl+Shift+E"_s;
}

// Chosen last to first in a table sorted backwards: the later entry of one name still wins.
void tst_IndexWindow::extractSelectedTakesThemInArchiveOrder()
{
    QFETCH(QString, action);
    QFETCH(QString, how);
    openIndex();
    // The names of the two actions differ by "To", and the comparison is case-sensitive. Without
    // it the files go to the folder that holds the archive.
    const bool toAFolder = action.contains(u"To"_s);
    const QString folder = toAFolder ? f->path(u"out"_s) : f->dir.path();
    QVERIFY(QDir().mkpath(folder));
    // The answer for the folder question is prepared in both cases. The count of questions below
    // then shows that the action without "To" did not ask.
    f->folders.choose(folder);
    // The table starts in number order, so one click turns it round: row 0 is entry 5 and row 5 is
    // entry 0.
    clickHeader(IndexTableModel::NumberColumn);  // descending
    clickRow(1);  // entry 4, the refused name
    clickRow(3, Qt::ControlModifier);  // entry 2
    clickRow(5, Qt::ControlModifier);  // entry 0
    QCOMPARE(index->selectedEntries(), (QList<int>{0, 2, 4}));
    run(action, how);
    QVERIFY(f->copyEnded());

    QCOMPARE(f->folders.startedIn.size(), toAFolder ? 1 : 0);
    // Entries 0 and 2 both write this file. Written in archive order, entry 2 comes last and its
    // bytes remain; in the order of the clicks it would have been entry 0.
    QCOMPARE(fileContents(folder + u"/textures/stone.tga"_s), QByteArray("stone-2"));
    QVERIFY(!QFile::exists(folder + u"/maps"_s));
    QVERIFY(!QFile::exists(folder + u"/readme.txt"_s));
    QCOMPARE(f->messages.failures.size(), 1u);
    const QStringList lines = f->messages.failures[0].description.split(u"\r\n"_s);
    // This count is of the entries selected, three of them, while the last line of the message
    // counts against the six in the archive.
    QCOMPARE(lines.first(), u"1 of 3 entries could not be extracted:"_s);
    QVERIFY2(lines[2].startsWith(u"    \\..\\escape.txt: "_s), qPrintable(lines[2]));
    QCOMPARE(lines.last(), extractedText(2, folder, 6));
    // Compared once more with the text spelled out, which pins the wording itself and not just its
    // agreement with extractedText.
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
    // Connected after the disconnect, which would otherwise cut off the spy as well.
    QSignalSpy dragged(index, &IndexWindow::dragRequested);
    clickRow(3);
    clickRow(1, Qt::ControlModifier);
    const QPoint from = table->visualRect(rowIndex(1, 1)).center();
    // Pressed on a row already selected and without Ctrl. The selection must survive that press,
    // or the drag would carry one entry instead of two.
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, from);
    // The view takes the first move as the start of a drag, and drags once the pointer is far
    // enough from where it was pressed.
    for (const int distance : {1, 4 * QApplication::startDragDistance()}) {
        const QPoint to = from + QPoint(0, distance);
        // A move event has no button of its own, so that is NoButton. The left button is given as
        // held down, without which the view would see no drag.
        QMouseEvent move(QEvent::MouseMove, to, table->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &move);
    }
    // One signal for the whole gesture, with the table as the source, a picture to drag and the
    // entries. They come as 1, 3 although row 3 was clicked first.
    QCOMPARE(dragged.size(), 1);
    QCOMPARE(dragged[0][0].value<QWidget *>(), table);
    QVERIFY(!dragged[0][1].value<QPixmap>().isNull());
    QCOMPARE(dragged[0][2].value<QList<int>>(), (QList<int>{1, 3}));
}

void tst_IndexWindow::extractSelectedWaitsForACopy()
{
    openIndex();
    QAction *extract = action(u"extractSelectedAction"_s);
    QAction *extractTo = action(u"extractSelectedToAction"_s);
    QAction *preview = action(u"previewAction"_s);
    QVERIFY(!extract->isEnabled() && !extractTo->isEnabled() && !preview->isEnabled());  // nothing selected
    clickRow(1);
    QVERIFY(extract->isEnabled() && extractTo->isEnabled() && preview->isEnabled());

    // The copy is stopped partway, so that the state of the actions can be looked at while it is
    // still running.
    f->copy.holdAt(0, 1);
    run(u"extractSelectedAction"_s, u"tool bar"_s);
    QTRY_VERIFY(f->copy.holding());
    QVERIFY(!extract->isEnabled() && !extractTo->isEnabled() && !preview->isEnabled());
    // The main window is held back too: neither another archive nor a second extraction can be
    // started meanwhile.
    QVERIFY(!f->openButton->isEnabled() && !f->extractAllAction->isEnabled());
    f->copy.release();
    QVERIFY(f->copyEnded());
    // The row is still selected after the copy, so the actions come back without another click.
    QVERIFY(extract->isEnabled() && extractTo->isEnabled() && preview->isEnabled());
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

    // The click goes to the leftmost pixel of entry 1, which takes up 300 of the archive's 805
    // bytes.
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(x, map->height() / 2));
    QCOMPARE(index->selectedEntries(), QList<int>{1});
    QCOMPARE(f->entryList->selectedRow(), 1);
    const QImage drawn = map->grab().toImage();
    // At the same x the selection colour shows near the top and a darkened entry colour near the
    // bottom, so the selection does not cover the full height.
    QCOMPARE(drawn.pixelColor(x, 3), ArchiveMapView::selectedColour());
    // darker() computes with finer components than the 8 bits of a drawn pixel, so the two are
    // compared as rgb() values.
    QCOMPARE(drawn.pixelColor(x, map->height() - 3).rgb(),
             ArchiveMapView::colour(ArchiveMap::Kind::Entry).darker(130).rgb());
    // Entry 0 is not selected and keeps the plain colour at the same height.
    QCOMPARE(drawn.pixelColor(mapPixelOf(0), 3), ArchiveMapView::colour(ArchiveMap::Kind::Entry));
    QCOMPARE(drawn.pixelColor(1, 3), ArchiveMapView::colour(ArchiveMap::Kind::Index));

    // A tip left over from earlier would satisfy isVisible below, so those still open are hidden
    // first.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel"))
            window->hide();
    }
    QHelpEvent help(QEvent::ToolTip, QPoint(x, 5), map->mapToGlobal(QPoint(x, 5)));
    QCoreApplication::sendEvent(map, &help);
    QVERIFY(QToolTip::isVisible());
    // The tip names the last byte, 794, where the end column has 795. The quotation marks are
    // escaped because the tip is rich text.
    QVERIFY2(QToolTip::text().contains(u"Entry 2, &quot;\\maps\\level1.map&quot;: bytes 495 to 794"_s),
             qPrintable(QToolTip::text()));
}

void tst_IndexWindow::theWheelZoomsTheMapAroundThePointer()
{
    openIndex();
    auto *map = index->findChild<ArchiveMapView *>(u"archiveMap"_s);
    auto *scrollBar = map->findChild<QScrollBar *>();
    QVERIFY(scrollBar);
    // Wheel steps are given in notches. One notch is an angle delta of 120, so {0, 4} sends 480
    // upwards.
    const auto wheel = [&](int x, QPoint steps, Qt::KeyboardModifiers modifiers = {}) {
        const QPointF at(x, map->height() / 3);
        QWheelEvent event(at, map->mapToGlobal(at), QPoint(), steps * 120, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(map, &event);
    };
    QCOMPARE(map->zoom(), 1.0);
    QVERIFY(scrollBar->isHidden());

    // Well to the right, so that zooming around the pointer has to scroll. Zoomed around the left
    // edge, the strip would stay at 0.
    const int x = map->width() * 3 / 4;
    const qint64 byte = map->pixelAt(x).begin;
    wheel(x, {0, 4});
    // Four notches come to about 1.25 to the fourth power, 2.44. The strip then shows some 330 of
    // the 805 bytes.
    QVERIFY2(map->zoom() > 2.4 && map->zoom() < 2.5, qPrintable(QString::number(map->zoom())));
    QVERIFY(scrollBar->isVisible());
    QVERIFY(scrollBar->value() > 0);
    // The byte under the pointer stays under it, to within a pixel's bytes at the first zoom.
    const qint64 bytesPerPixel = 805 / map->width() + 1;
    // The allowance is the bytes of a pixel rounded up: at a width of 400, 805 / 400 + 1 gives 3.
    QVERIFY2(std::abs(map->pixelAt(x).begin - byte) <= bytesPerPixel,
             qPrintable(u"%1 became %2"_s.arg(byte).arg(map->pixelAt(x).begin)));

    // Along the strip: the horizontal wheel, and Shift with the wheel.
    const int value = scrollBar->value();
    // One notch sideways moves along the strip, and the Shift notch after it must move back by
    // exactly as much. The zoom stays as it was in both.
    wheel(x, {-1, 0});
    QVERIFY(scrollBar->value() > value);
    wheel(x, {0, 1}, Qt::ShiftModifier);
    QCOMPARE(scrollBar->value(), value);
    QVERIFY2(map->zoom() > 2.4 && map->zoom() < 2.5, qPrintable(QString::number(map->zoom())));

    // Out again, no further than the whole archive.
    wheel(x, {0, -10});
    // Ten notches out would go far below 1 if nothing stopped them, so the exact 1.0 shows the
    // limit. With the whole archive in view there is nothing left to scroll.
    QCOMPARE(map->zoom(), 1.0);
    QVERIFY(scrollBar->isHidden());
    QCOMPARE(map->pixelAt(1).kind, ArchiveMap::Kind::Index);
}

void tst_IndexWindow::theTreeChoosesTheEntriesShown()
{
    openBrowsed();
    // "Data", "data" and "DATA" make one folder, shown as first spelled. It holds 1,024 + 512 + 4
    // = 1,540 bytes. There is no folder "x", because an entry of that name is a file.
    QCOMPARE(folderNames(), (QStringList{u"All entries 6 1.5 KiB"_s, u"  Data 3 1.5 KiB"_s,
                                         u"    Sub 2 516 bytes"_s}));
    QCOMPARE(shownEntries(), (QList<int>{0, 1, 2, 3, 4, 5}));
    chooseFolder({u"Data"_s});
    QCOMPARE(shownEntries(), (QList<int>{0, 1, 2}));
    // The total stays that of the archive and does not shrink to the folder chosen.
    QCOMPARE(index->findChild<QLabel *>(u"findCount"_s)->text(), u"3 of 6 shown"_s);
    chooseFolder({u"Data"_s}, false);
    QCOMPARE(shownEntries(), QList<int>{0});
    chooseFolder({u"Data"_s, u"Sub"_s}, false);
    QCOMPARE(shownEntries(), (QList<int>{1, 2}));
    // At the top: its files, the names refused and those something is in the way of.
    chooseFolder({}, false);
    // Entry 4 is named x\y.wav but is listed here, as the file x stands where its folder would be.
    QCOMPARE(shownEntries(), (QList<int>{3, 4, 5}));
    chooseFolder({});
    QCOMPARE(shownEntries(), (QList<int>{0, 1, 2, 3, 4, 5}));

    // The find field looks in the folder chosen; a sort keeps to it.
    chooseFolder({u"Data"_s});
    QTest::keyClicks(index->findChild<QLineEdit *>(u"findField"_s), u"*.txt"_s);
    QCOMPARE(shownEntries(), QList<int>{2});
    QCOMPARE(index->findChild<QLabel *>(u"findCount"_s)->text(), u"1 of 6 shown"_s);
    // The field is cleared before the sort, so that the three entries of the folder are there to
    // be put in order: 4, 512 and 1,024 bytes.
    QTest::keyClick(index->findChild<QLineEdit *>(u"findField"_s), Qt::Key_Escape);
    clickHeader(IndexTableModel::SizeColumn);
    QCOMPARE(shownEntries(), (QList<int>{2, 1, 0}));
}

void tst_IndexWindow::aMapClickShowsTheEntryInItsFolder()
{
    openBrowsed();
    chooseFolder({u"Data"_s, u"Sub"_s});
    QCOMPARE(shownEntries(), (QList<int>{1, 2}));
    auto *map = index->findChild<ArchiveMapView *>(u"archiveMap"_s);
    const int x = mapPixelOf(5);
    // Entry 5 has the last 4 of 2,052 bytes, little enough to fall between pixels on a narrow map,
    // so its pixel is checked before the click.
    QVERIFY(x >= 0);
    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(x, map->height() / 2));
    auto *tree = index->findChild<QTreeView *>(u"folderTree"_s);
    // The entry is not in Data\Sub, so the tree has to move to the folder that holds it, here the
    // top.
    QCOMPARE(tree->currentIndex().data().toString(), u"All entries"_s);
    QCOMPARE(index->selectedEntries(), QList<int>{5});
    QCOMPARE(f->fieldTexts()[0], u"\\top.ogg"_s);

    QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(mapPixelOf(1), map->height() / 2));
    QCOMPARE(index->selectedEntries(), QList<int>{1});
    // Entry 1 is already among the rows of "All entries" with its subfolders, so the tree stays
    // there and does not move to Data\Sub.
    QCOMPARE(tree->currentIndex().data().toString(), u"All entries"_s);
}

void tst_IndexWindow::selectByTypeThenExtractSelectedWritesExactlyThose_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Select, By type") << u"menu"_s;
    QTest::newRow("the type column's header") << u"header"_s;
}

void tst_IndexWindow::selectByTypeThenExtractSelectedWritesExactlyThose()
{
    QFETCH(QString, how);
    openBrowsed();
    clickHeader(IndexTableModel::NameColumn);
    if (how == u"menu"_s) {
        QCOMPARE(kindAction(u"Text (1)"_s)->isEnabled(), true);
        QVERIFY(kindAction(u"PNG (1)"_s));
        // The two are Data\a.dds and data\Sub\b, the second found by its bytes alone.
        kindAction(u"DDS (2)"_s)->trigger();
    } else {
        QHeaderView *header = table->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(IndexTableModel::TypeColumn) + 4, header->height() / 2);
        // The signal is emitted directly, in place of a right click, at a point 4 pixels inside
        // the type column.
        emit header->customContextMenuRequested(at);
        auto *menu = index->findChild<QMenu *>(u"kindMenu"_s);
        QTRY_VERIFY(menu->isVisible());
        const QList<QAction *> items = menu->actions();
        // The menu is really open here, so its items are read as they stand, without the signal
        // that kindAction sends.
        const auto dds = std::find_if(items.begin(), items.end(),
                                      [](QAction *item) { return item->text() == u"DDS (2)"_s; });
        QVERIFY(dds != items.end());
        (*dds)->trigger();
        // Triggering an item from code does not close the popup, which would otherwise go on
        // taking the mouse and keys meant for the table.
        menu->close();
    }
    QCOMPARE(index->selectedEntries(), (QList<int>{0, 1}));

    // Within a folder, of those shown.
    const QString out = f->path(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    f->folders.choose(out);
    run(u"extractSelectedToAction"_s, u"Ctrl+Shift+E"_s);
    QVERIFY(f->copyEnded());
    // The listing covers the whole folder, so one file too many would fail as well. Entry 1 is
    // spelled "data" but lands in the "Data" of entry 0.
    QCOMPARE(filesBelow(out), (QStringList{u"Data/Sub/b"_s, u"Data/a.dds"_s}));
    QCOMPARE(fileContents(out + u"/Data/Sub/b"_s).size(), 512);
    QCOMPARE(f->messages.informations, QStringList{extractedText(2, out, 6)});
}

void tst_IndexWindow::theKeysOpenThePreview_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Space") << u"Space"_s;
    QTest::newRow("Return") << u"Return"_s;
    QTest::newRow("Enter") << u"Enter"_s;
    QTest::newRow("a double click") << u"double click"_s;
    QTest::newRow("the tool bar") << u"tool bar"_s;
}

void tst_IndexWindow::theKeysOpenThePreview()
{
    QFETCH(QString, how);
    openBrowsed();
    // Looks the windows up anew at each call, since the preview may open some time after the key.
    const auto previews = [&] { return f->window->findChildren<PreviewWindow *>(); };
    clickRow(2);
    if (how == u"double click"_s) {
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(rowIndex(2, 1)).center());
    } else if (how == u"Enter"_s) {
        table->setFocus();
        // The Enter of the number pad comes with the keypad modifier. A key sequence made from
        // "Enter" would lack it, so run() is not used for this case.
        QTest::keyClick(table, Qt::Key_Enter, Qt::KeypadModifier);
    } else {
        run(u"previewAction"_s, how);
    }
    QTRY_COMPARE(previews().size(), 1);
    // The title keeps the entry's own spelling, "DATA\sub", although the tree shows the folder as
    // Data and Sub.
    QVERIFY2(previews().front()->windowTitle().startsWith(u"DATA\\sub\\c.txt"_s),
             qPrintable(previews().front()->windowTitle()));
    QCOMPARE(f->fieldTexts()[0], u"\\DATA\\sub\\c.txt"_s);
    // Space and Enter do not move the selection.
    QCOMPARE(index->selectedEntries(), QList<int>{2});
}

void tst_IndexWindow::theKeysFindAndCopy()
{
    openBrowsed();
    clickRow(3);
    table->setFocus();
    QTest::keySequence(table, QKeySequence::Find);
    auto *field = index->findChild<QLineEdit *>(u"findField"_s);
    QVERIFY(field->hasFocus());
    QTest::keyClicks(field, u"\\x*"_s);
    // The pattern covers the full name with its leading backslash, so it finds \x and \x\y.wav,
    // but not names with an x further in.
    QCOMPARE(shownEntries(), (QList<int>{3, 4}));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(table->hasFocus());
    QApplication::clipboard()->clear();
    QTest::keySequence(table, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text().split(u'\n')[1],
             u"4\t\\x\tPNG\t2028\t16\t2044\t0\t0\t0\t"_s
                     + u"Its file \"\\x\" stands where entry 5, \"\\x\\y.wav\", needs a folder: when both "
                       u"are extracted, this one is written and entry 5 is refused."_s);
}

void tst_IndexWindow::theStatusBarSumsTheSelectionAndTheMapCanBeHidden()
{
    openBrowsed();
    auto *sums = index->findChild<QLabel *>(u"selectionSums"_s);
    QCOMPARE(sums->text(), u"No entries selected"_s);
    clickRow(2);
    // One entry has a wording of its own, and a size below 1 KiB is given in bytes alone.
    QCOMPARE(sums->text(), u"1 entry selected: 4 bytes"_s);
    clickRow(0);
    clickRow(1, Qt::ShiftModifier);
    // Shift extends from row 0, so row 2 drops out: 1,024 + 512 = 1,536 bytes, exactly 1.5 KiB,
    // with the bytes added in brackets.
    QCOMPARE(sums->text(), u"2 entries selected: 1.5 KiB (1,536 bytes)"_s);
    // 488 + 1,564 = 2,052, so no byte after the index is left over. The two problems are x and
    // x\y.wav, which are in each other's way.
    QCOMPARE(index->findChild<QLabel *>(u"indexSums"_s)->text(),
             u"Entries: 6    Sum of sizes: 1,564 bytes    Archive: 2,052 bytes    "
             u"After the index in no entry: 0 bytes    Entries with problems: 2"_s);

    auto *map = index->findChild<ArchiveMapView *>(u"archiveMap"_s);
    QVERIFY(map->isVisible());
    run(u"mapAction"_s, u"tool bar"_s);
    QVERIFY(!map->isVisible());
    // The legend explains the map's colours and goes away together with it.
    QVERIFY(!index->findChild<QWidget *>(u"mapLegend"_s)->isVisible());
    // The same button brings the map back.
    run(u"mapAction"_s, u"tool bar"_s);
    QVERIFY(map->isVisible());
}

// Makes a main() with a QApplication, which widgets need. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file and must be complete by then.
QTEST_MAIN(tst_IndexWindow)
#include "tst_indexwindow.moc"
