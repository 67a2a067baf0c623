/*
 * Drives a real main window with clicks, keys and menu actions, then checks its list, six fields,
 * menu and status line, the messages it gave and the files it wrote. Each test, and each data row
 * of a test, runs between init() and cleanup(), which make and destroy a WindowFixture with its
 * own folder, window and scripted dialogs. A test usually writes an archive into that folder,
 * loads it with f->open(path), acts on the list or the fields, and compares what the fixture
 * recorded. Calling f->open() with no path plays a cancelled dialog.
 */
#include "arcwriter.h"
#include "messages.h"
#include "ondisk.h"
#include "windowfixture.h"
#include "window/preview/previewwindow.h"
#include "window/statusline.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolTip>

using namespace Qt::StringLiterals;

// The main window as a user meets it: its layout, its states and its handlers, driven through
// its controls.
class tst_MainWindow final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void started();
    void layout_data();
    void layout();
    void tabOrder();
    void fieldsAreNamedByTheirLabels();
    void extraSizeIsSharedByListAndFields_data();
    void extraSizeIsSharedByListAndFields();
    void textsThatDoNotFitShowInTooltips_data();
    void textsThatDoNotFitShowInTooltips();

    void openDialogStartsInTheProgramFolder();
    void secondOpenStartsWhereThePreviousFileIs_data();
    void secondOpenStartsWhereThePreviousFileIs();
    void extractEnabledEvenAfterACancelledFirstOpen();
    void cancelAfterALoadListsTheSameEntriesAgain();
    void clickShowsTheEntry();
    void keyboardSelectionShowsTheEntry();
    void listHasTheFocusAfterALoad();
    void firstUpOrDownSelectsTheCurrentRow_data();
    void firstUpOrDownSelectsTheCurrentRow();
    void typeAheadFindsNamesWithOrWithoutTheirBackslash_data();
    void typeAheadFindsNamesWithOrWithoutTheirBackslash();
    void rightClickBeforeAnyOpenShowsExtractDisabled();
    void rightClickOnAnotherRowKeepsSelectionAndFields();
    void contextMenuKeysOpenTheMenu_data();
    void contextMenuKeysOpenTheMenu();
    void menuItemsHaveAccelerators_data();
    void menuItemsHaveAccelerators();
    void keysOpenTheDialog_data();
    void keysOpenTheDialog();
    void f1ShowsTheHelp();
    void windowsOpenClearOfTheFields();

    void extractWritesTheShownEntry_data();
    void extractWritesTheShownEntry();
    void extractUsesTheFieldsAsTheyStand();
    void extractAfterRightClickOnAnotherRowTakesTheSelectedEntry();
    void nothingToExtractIsSaid_data();
    void nothingToExtractIsSaid();

private:
    void openSample();
    void closeMenu();
    // The text of the tooltip that a pause of the pointer at pos over widget shows; empty for none.
    static QString tooltipAt(QWidget *widget, const QPoint &pos);

    // Made anew by init() and dropped by cleanup() for each data row, so no selection, message or
    // file carries over from one row to the next.
    std::unique_ptr<WindowFixture> f;
    // The bytes openSample() last wrote, kept so that a range carved out of the archive can be
    // compared with them.
    QByteArray m_archive;
};

// Waiting for the window to be exposed matters to the tests that read geometry or click at
// positions: before that the window may not be laid out or able to take input.
void tst_MainWindow::init()
{
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->complete());
    f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
}

// The tests that open the context menu leave it open. It is closed while the fixture still exists,
// as closeMenu() reaches the menu through f.
void tst_MainWindow::cleanup()
{
    closeMenu();
    f.reset();
}

// The sample has three rows. Its index takes 8 + 3 * 80 = 248 bytes, so first.txt starts at 248
// with 11 bytes, second.bin at 259 with 3004, and empty.dat would start at 3263 with none. Tests
// that check offsets rely on these sizes and on this order.
void tst_MainWindow::openSample()
{
    const ArcWriter writer = ArcWriter()
                                     .entry("first.txt", "first entry")
                                     .entry("dir\\sub\\deep\\second.bin", QByteArray(3000, 'x') + "tail")
                                     .entry("empty.dat", QByteArray(), 0xFEEDu, 0x8000, 1);
    m_archive = writer.bytes();
    QVERIFY(writer.writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    QCOMPARE(f->entryList->count(), 3);
}

void tst_MainWindow::closeMenu()
{
    if (f && f->entryMenu->isVisible())
        f->entryMenu->close();
}

void tst_MainWindow::started()
{
    QCOMPARE(f->window->windowTitle(), u"Veltrane PC ARC Extractor"_s);
    // The tool's own icon, in the sizes Windows asks for, from a title bar's to Explorer's largest.
    const QList<QSize> iconSizes = {{16, 16}, {20, 20}, {24, 24}, {32, 32},
                                    {40, 40}, {48, 48}, {64, 64}, {256, 256}};
    QCOMPARE(f->window->windowIcon().availableSizes(), iconSizes);
    // The window opens at its smallest size. The resize tests count their extra width and height
    // from these 473 x 467 pixels.
    QCOMPARE(f->window->size(), QSize(473, 467));
    QCOMPARE(f->window->minimumSize(), QSize(473, 467));
    QCOMPARE(f->entryList->count(), 0);
    QCOMPARE(f->fileCount->text(), QString());
    QCOMPARE(f->fieldTexts(), QStringList(6, QString()));
    auto *findAction = f->window->findChild<QAction *>(u"findAction"_s);
    auto *indexAction = f->window->findChild<QAction *>(u"indexAction"_s);
    // A submenu stands in its parent menu as its menuAction(), so that action is what the
    // comparison of the menu's items has to hold.
    QAction *namesAction = f->window->findChild<QMenu *>(u"namesMenu"_s)->menuAction();
    auto *helpAction = f->window->findChild<QAction *>(u"helpAction"_s);
    const QList<QAction *> items = {f->extractAction, f->extractAllAction, f->extractToAction,
                                    f->extractAllToAction, f->previewAction, findAction,
                                    indexAction, namesAction, helpAction};
    // Compares the actions themselves, in order. A separator is an action too, so one added to the
    // menu would fail this.
    QCOMPARE(f->entryMenu->actions(), items);
    QStringList texts;
    for (const QAction *item : items) {
        texts << item->text();
        // Finding, choosing how names are decoded and the help need no archive.
        QVERIFY2(item->isEnabled()
                         == (item == findAction || item == namesAction || item == helpAction),
                 qPrintable(item->text()));
    }
    // The letters after the ampersands all differ: E, A, T, O, P, F, I, N and H. If two items
    // shared one, the key would only move between them and trigger neither, which
    // menuItemsHaveAccelerators() would notice for the items it tries.
    QCOMPARE(texts, (QStringList{u"&Extract"_s, u"Extract &all"_s, u"Extract &to\u2026"_s,
                                 u"Extract all t&o\u2026"_s, u"&Preview"_s, u"&Find\u2026"_s,
                                 u"&Index\u2026"_s, u"&Names as\u2026"_s, u"&Help"_s}));
    QVERIFY(!f->window->findChild<QMenuBar *>());
}

void tst_MainWindow::layout_data()
{
    // Pixels at 96 dpi: the window's twips divided by 15. Fields may be taller, to fit the font;
    // their labels are as tall as they are.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("openButton, Alt+O pressing it")
            << u"openButton"_s << u"&Open ARC file"_s << QRect(8, 8, 225, 25);
    QTest::newRow("entryList") << u"entryList"_s << QString() << QRect(8, 40, 225, 420);
    QTest::newRow("infoFrame") << u"infoFrame"_s << u"Info"_s << QRect(240, 8, 225, 41);
    // Geometry is relative to the parent: this label and the count lie inside the info frame, so
    // their 8, 16 and 80, 16 are measured from the frame's corner and not from the window's.
    QTest::newRow("filesLabel") << u"filesLabel"_s << u"Files:"_s << QRect(8, 16, 65, 17);
    QTest::newRow("fileCount") << u"fileCount"_s << QString() << QRect(80, 16, 105, 17);
    QTest::newRow("fileNameLabel") << u"fileNameLabel"_s << u"Filename:"_s << QRect(240, 56, 57, 17);
    QTest::newRow("offsetLabel") << u"offsetLabel"_s << u"Offset:"_s << QRect(240, 80, 57, 17);
    QTest::newRow("sizeLabel") << u"sizeLabel"_s << u"Size:"_s << QRect(240, 104, 57, 17);
    QTest::newRow("unk1Label") << u"unk1Label"_s << u"UNK1:"_s << QRect(240, 128, 57, 17);
    QTest::newRow("unk2Label has no colon") << u"unk2Label"_s << u"UNK2"_s << QRect(240, 152, 57, 17);
    QTest::newRow("unk3Label") << u"unk3Label"_s << u"UNK3:"_s << QRect(240, 176, 57, 17);
    // The fields are 24 pixels apart, at 56, 80, 104, 128, 152 and 176, the same tops as the six
    // labels listed above.
    for (int i = 0; i < 6; ++i)
        QTest::addRow("detailField%d", i) << u"detailField%1"_s.arg(i) << QString() << QRect(304, 56 + 24 * i, 161, 19);
}

void tst_MainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);
    QWidget *widget = f->window->findChild<QWidget *>(name);
    QVERIFY(widget);
    QRect actual = widget->geometry();
    // The height is held to a range of its own, then set to the listed 19 so that the comparison
    // of the whole rectangle below tests only position and width. A field 21 high passes, one 23
    // high does not.
    if (name.startsWith(u"detailField"_s)) {
        QVERIFY(actual.height() >= 19 && actual.height() <= 22);
        actual.setHeight(19);
    }
    // A label with a buddy is centred on its field by having the field's top and height. Once that
    // is checked, its height is set to the 17 of the table, as the font decides the real one.
    if (const auto *label = qobject_cast<QLabel *>(widget); label && label->buddy()) {
        QCOMPARE(actual.top(), label->buddy()->y());
        QCOMPARE(actual.height(), label->buddy()->height());
        actual.setHeight(17);
    }
    // Below the frame's caption where the style draws it above the frame's line.
    if (name == u"filesLabel"_s || name == u"fileCount"_s)
        geometry.moveTop(qMax(16, f->window->findChild<QGroupBox *>()->contentsRect().top()));
    QCOMPARE(actual, geometry);
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
    if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), text);
    if (auto *frame = qobject_cast<QGroupBox *>(widget))
        QCOMPARE(frame->title(), text);
}

void tst_MainWindow::tabOrder()
{
    // The find field, hidden until it is asked for, comes after the list.
    QList<QWidget *> expected = {f->openButton, f->entryList,
                                 f->window->findChild<QLineEdit *>(u"findField"_s)};
    for (TextField *field : f->detailFields)
        expected << field;
    // The focus chain is a ring through all the window's widgets, so the walk ends when it is back
    // at the button. Only those whose policy includes Tab are kept. Visibility is not looked at,
    // which is why the hidden find field is in the result.
    QList<QWidget *> chain;
    QWidget *widget = f->openButton;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain << widget;
        widget = widget->nextInFocusChain();
    } while (widget != f->openButton);
    QCOMPARE(chain, expected);
}

void tst_MainWindow::fieldsAreNamedByTheirLabels()
{
    const QStringList labels = {u"Filename:"_s, u"Offset:"_s, u"Size:"_s, u"UNK1:"_s, u"UNK2"_s, u"UNK3:"_s};
    for (int i = 0; i < 6; ++i) {
        // This is the name a screen reader announces. The fields carry no caption themselves, so
        // without the tie to its label a field would be announced with no name.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(f->detailFields[i]);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), labels[i]);
    }
}

// The list takes half of the extra width, rounded up. At 1200 wide there are 727 pixels to share:
// 364 for the list and 363 for the fields. A single extra pixel goes to the list whole.
void tst_MainWindow::extraSizeIsSharedByListAndFields_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("listExtra");  // the rest of the extra width goes to the fields
    QTest::newRow("200 wider, 100 taller") << QSize(673, 567) << 100;
    QTest::newRow("1200 x 900") << QSize(1200, 900) << 364;
    QTest::newRow("1 wider: the list takes it") << QSize(474, 467) << 1;
}

// The left column widens by listExtra; the right column moves over by as much and its frame,
// count and fields widen by the rest; extra height goes to the list.
void tst_MainWindow::extraSizeIsSharedByListAndFields()
{
    QFETCH(QSize, size);
    QFETCH(int, listExtra);
    const int fieldsExtra = size.width() - 473 - listExtra;
    // Checks the data row itself: the odd pixel belongs to the list, so its share is never the
    // smaller.
    QVERIFY(listExtra >= fieldsExtra);
    f->window->resize(size);
    // The expected geometry is computed from the size asked for, so the window must really have
    // taken it.
    QCOMPARE(f->window->size(), size);

    QCOMPARE(f->openButton->geometry(), QRect(8, 8, 225 + listExtra, 25));
    // At 900 high the list gets all 433 extra pixels: 420 + 433 = 853.
    QCOMPARE(f->entryList->geometry(), QRect(8, 40, 225 + listExtra, 420 + size.height() - 467));
    QCOMPARE(f->window->findChild<QGroupBox *>()->geometry(), QRect(240 + listExtra, 8, 225 + fieldsExtra, 41));
    QCOMPARE(f->fileCount->width(), 105 + fieldsExtra);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(f->detailFields[i]->x(), 304 + listExtra);
        QCOMPARE(f->detailFields[i]->width(), 161 + fieldsExtra);
    }
    const QRect label = f->window->findChild<QLabel *>(u"fileNameLabel"_s)->geometry();
    // The label moves with its column but keeps its width and its height from the top; only the
    // field beside it grows.
    QCOMPARE(label.topLeft(), QPoint(240 + listExtra, 56));
    QCOMPARE(label.width(), 57);
}

void tst_MainWindow::textsThatDoNotFitShowInTooltips_data()
{
    QTest::addColumn<bool>("wide");  // the window at 1200 x 900
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("markup");  // the long name looks like markup
    QTest::newRow("long name") << false << 1 << true << false;
    QTest::newRow("short name") << false << 0 << false << false;
    QTest::newRow("long name in a wide window") << true << 1 << false << false;
    QTest::newRow("long name that looks like markup, as it stands") << false << 1 << true << true;
}

// A list row and a field whose text is cut off show all of it when the pointer rests on them.
void tst_MainWindow::textsThatDoNotFitShowInTooltips()
{
    QFETCH(bool, wide);
    QFETCH(int, row);
    QFETCH(bool, shown);
    QFETCH(bool, markup);
    // A name of about 350 pixels: wider than the list and the field at first, narrower than
    // either at 1200 x 900.
    QByteArray name = markup ? "<b>dir\\.bin</b>" : "dir\\.bin";
    while (f->entryList->fontMetrics().horizontalAdvance(QString::fromLatin1(name)) < 350)
        name.insert(markup ? 7 : 4, 'x');
    // The loop measures with the list's own font, so the number of letters differs between
    // systems. A font so narrow that the name passes 64 bytes stops the test here.
    QVERIFY(name.size() <= 64);
    QVERIFY(ArcWriter().entry("short.txt", "s").entry(name, "l").writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    if (wide)
        f->window->resize(1200, 900);
    f->clickRow(row);
    const QString text = f->rowTexts()[row];

    // The list's rows are drawn on its viewport, so the event goes there, with the position in the
    // viewport's coordinates. Row and field hold the same text and are expected to agree on
    // whether it fits.
    QCOMPARE(tooltipAt(f->entryList->viewport(), f->rowCenter(row)), shown ? text : QString());
    QCOMPARE(tooltipAt(f->detailFields[0], f->detailFields[0]->rect().center()), shown ? text : QString());
    // The number fields always fit.
    QCOMPARE(tooltipAt(f->detailFields[1], f->detailFields[1]->rect().center()), QString());
}

QString tst_MainWindow::tooltipAt(QWidget *widget, const QPoint &pos)
{
    // QToolTip::hideText() lets a tooltip linger for a moment; the one before must be gone.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // The tooltip's window is a class private to Qt with no public header, so it is told by
        // its class name.
        if (window->inherits("QTipLabel"))
            window->hide();
    }
    // Sending the event directly gets the answer at once, without resting the pointer and waiting
    // for the tooltip delay. The handler has run when sendEvent() returns.
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QCoreApplication::sendEvent(widget, &event);
    // What the tooltip shows, its markup read.
    return QToolTip::isVisible() ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText()
                                 : QString();
}

// The chooser keeps the folder and the preset name that each dialog was opened with. Before any
// load there is no former file, so the preset must be empty.
void tst_MainWindow::openDialogStartsInTheProgramFolder()
{
    f->open();
    QCOMPARE(f->dialog.shown.size(), 1u);
    QCOMPARE(f->dialog.shown[0].folder, f->dir.path());
    QCOMPARE(f->dialog.shown[0].preset, QString());
}

void tst_MainWindow::secondOpenStartsWhereThePreviousFileIs_data()
{
    QTest::addColumn<QString>("folder");  // below the program folder, where the archive is
    QTest::addColumn<bool>("removed");    // that folder is gone before the second open
    QTest::newRow("in the program folder") << QString() << false;
    QTest::newRow("in another folder, with a space and an ü") << u"other mods ü"_s << false;
    QTest::newRow("in a folder that is gone: the program folder") << u"gone"_s << true;
}

// The dialog gets the folder and the name apart: a native dialog shows a preset path's name
// alone, in the folder it was given.
void tst_MainWindow::secondOpenStartsWhereThePreviousFileIs()
{
    QFETCH(QString, folder);
    QFETCH(bool, removed);
    const QString archiveFolder = folder.isEmpty() ? f->dir.path() : f->path(folder);
    QVERIFY(QDir().mkpath(archiveFolder));
    QVERIFY(ArcWriter().entry("a.txt", "a").writeTo(archiveFolder + u"/game.arc"_s));
    f->open(QDir::toNativeSeparators(archiveFolder + u"/game.arc"_s));
    QCOMPARE(f->entryList->count(), 1);
    // The folder goes only after the load, so the window still remembers a path that no longer
    // exists when the dialog opens again.
    if (removed)
        QVERIFY(QDir(archiveFolder).removeRecursively());

    f->open();
    QCOMPARE(f->dialog.shown.size(), 2u);
    // The first dialog is the load above, so the one under test is at index 1. For a folder that
    // is gone, both parts are dropped: the program folder is given, and no name, as a file called
    // game.arc is not there.
    const ScriptedArchiveChooser::Shown &second = f->dialog.shown[1];
    QCOMPARE(second.folder, removed ? f->dir.path() : QDir::toNativeSeparators(archiveFolder));
    QCOMPARE(second.preset, removed ? QString() : u"game.arc"_s);
}

// A cancel with nothing loaded still moves the window out of its starting state: the count goes
// from empty to 0 and extracting is enabled. What extracting then says is checked in
// nothingToExtractIsSaid().
void tst_MainWindow::extractEnabledEvenAfterACancelledFirstOpen()
{
    f->open();
    QVERIFY(f->extractAction->isEnabled());
    QVERIFY(f->extractAllAction->isEnabled());
    QCOMPARE(f->fileCount->text(), u"0"_s);
    QVERIFY(f->messages.failures.empty());
}

// A cancelled dialog keeps the loaded archive but not the selection: the same rows come back and
// the six fields are emptied.
void tst_MainWindow::cancelAfterALoadListsTheSameEntriesAgain()
{
    openSample();
    f->clickRow(1);
    QCOMPARE(f->fieldTexts()[0], u"\\dir\\sub\\deep\\second.bin"_s);
    const QStringList rows = f->rowTexts();

    f->open();
    QCOMPARE(f->rowTexts(), rows);
    // The item data is pinned as well as the texts: after one load of three entries and a cancel,
    // the rows carry 4, 5 and 6.
    QCOMPARE(f->itemData(), (QList<int>{4, 5, 6}));
    QCOMPARE(f->fieldTexts(), QStringList(6, QString()));
    QVERIFY(f->extractAction->isEnabled());
}

void tst_MainWindow::clickShowsTheEntry()
{
    openSample();
    f->clickRow(2);
    // Offset and size are shown in decimal, here 3263 and 0, while 0xFEED and 0x8000 appear as
    // hexadecimal digits without a prefix. The empty entry's offset is the end of the data before
    // it.
    QCOMPARE(f->fieldTexts(), (QStringList{u"\\empty.dat"_s, QString::number(8 + 3 * 80 + 11 + 3004),
                                            u"0"_s, u"FEED"_s, u"8000"_s, u"1"_s}));
    f->clickRow(0);
    QCOMPARE(f->fieldTexts()[0], u"\\first.txt"_s);
}

void tst_MainWindow::keyboardSelectionShowsTheEntry()
{
    openSample();
    // The click selects row 0 first. Right after a load nothing is selected, and Down would select
    // row 0 instead of moving to row 1.
    f->clickRow(0);
    QTest::keyClick(f->entryList, Qt::Key_Down);
    QCOMPARE(f->entryList->selectedRow(), 1);
    QCOMPARE(f->fieldTexts()[0], u"\\dir\\sub\\deep\\second.bin"_s);
}

void tst_MainWindow::listHasTheFocusAfterALoad()
{
    // The application has a focus widget only while one of its windows is active, so without this
    // wait the comparisons below could see null.
    QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
    // The focus is put on the button so that finding it in the list afterwards proves that the
    // load moved it.
    f->openButton->setFocus();
    openSample();
    QCOMPARE(QApplication::focusWidget(), f->entryList);
    // So it has after a load that fails.
    f->openButton->setFocus();
    f->open(f->path(u"missing.arc"_s));
    QCOMPARE(f->messages.failures.size(), 1u);
    QCOMPARE(QApplication::focusWidget(), f->entryList);
}

void tst_MainWindow::firstUpOrDownSelectsTheCurrentRow_data()
{
    QTest::addColumn<bool>("tabbed");  // the focus came by Tab from the button, else by the load
    QTest::addColumn<int>("key");
    QTest::newRow("Down after a load") << false << int(Qt::Key_Down);
    QTest::newRow("Up after a load") << false << int(Qt::Key_Up);
    QTest::newRow("Down after Tab") << true << int(Qt::Key_Down);
    QTest::newRow("Up after Tab") << true << int(Qt::Key_Up);
}

// The list makes its first row current as the focus comes to it, without selecting it: the
// first Down or Up selects that row rather than the one beyond it, and the next moves on.
void tst_MainWindow::firstUpOrDownSelectsTheCurrentRow()
{
    QFETCH(bool, tabbed);
    QFETCH(int, key);
    QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
    openSample();
    if (tabbed) {
        f->openButton->setFocus();
        QTest::keyClick(f->openButton, Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), f->entryList);
    // Current and selected are different things here: the list has a current row for the keyboard
    // to start from, yet no row is selected and no entry is shown.
    QCOMPARE(f->entryList->selectedRow(), -1);

    // Up has no row above the first to go to, so it too must end on row 0. The Down that follows
    // then moves on to row 1, as the first key has used up the special case.
    QTest::keyClick(f->entryList, Qt::Key(key));
    QCOMPARE(f->entryList->selectedRow(), 0);
    QCOMPARE(f->fieldTexts()[0], u"\\first.txt"_s);
    QTest::keyClick(f->entryList, Qt::Key_Down);
    QCOMPARE(f->entryList->selectedRow(), 1);
}

void tst_MainWindow::typeAheadFindsNamesWithOrWithoutTheirBackslash_data()
{
    QTest::addColumn<QString>("typed");  // in quick succession
    QTest::addColumn<int>("row");        // selected afterwards; -1: none
    // The rows are alpha.txt, data\beta.txt, data\gamma.txt, gamma.txt and gx.txt, numbered from
    // 0. Matching starts at the beginning of the whole name, so "gam" finds row 3 and passes over
    // data\gamma.txt in row 2, and "mma" finds nothing. With "gg" the first key selects row 3 and
    // the second goes on to row 4.
    QTest::newRow("without the backslash") << u"gam"_s << 3;
    QTest::newRow("with the backslash") << u"\\gam"_s << 3;
    QTest::newRow("in other case") << u"GAM"_s << 3;
    QTest::newRow("a folder's name") << u"dat"_s << 1;
    QTest::newRow("not inside a name") << u"mma"_s << -1;
    QTest::newRow("past the name's folder") << u"data\\gam"_s << 2;
    QTest::newRow("the same key again moves on") << u"gg"_s << 4;
}

void tst_MainWindow::typeAheadFindsNamesWithOrWithoutTheirBackslash()
{
    QFETCH(QString, typed);
    QFETCH(int, row);
    QVERIFY(ArcWriter()
                    .entry("alpha.txt", "a")
                    .entry("data\\beta.txt", "b")
                    .entry("data\\gamma.txt", "c")
                    .entry("gamma.txt", "d")
                    .entry("gx.txt", "e")
                    .writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    QCOMPARE(f->entryList->count(), 5);
    f->entryList->setFocus();
    // The keys come with no pause between them, so they add up to one search text. Beyond the
    // system's typing interval each key would begin a new search.
    QTest::keyClicks(f->entryList, typed);
    QCOMPARE(f->entryList->selectedRow(), row);
    if (row >= 0)
        QCOMPARE(f->fieldTexts()[0], f->rowTexts()[row]);
}

void tst_MainWindow::rightClickBeforeAnyOpenShowsExtractDisabled()
{
    // The list has no rows yet, so the click lands on empty space. The menu must open even so.
    QTest::mouseClick(f->entryList->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QTRY_VERIFY(f->entryMenu->isVisible());
    QVERIFY(!f->extractAction->isEnabled());
}

void tst_MainWindow::rightClickOnAnotherRowKeepsSelectionAndFields()
{
    openSample();
    f->clickRow(0);
    const QStringList shown = f->fieldTexts();
    f->clickRow(2, Qt::RightButton);
    QTRY_VERIFY(f->entryMenu->isVisible());
    const QPoint menuAt = f->entryList->viewport()->mapToGlobal(f->rowCenter(2));
    // The menu's top left corner is where the pointer was, in screen coordinates. That differs
    // from the menu opened by key, which goes below the current row.
    QCOMPARE(f->entryMenu->pos(), menuAt);
    QCOMPARE(f->entryList->selectedRow(), 0);
    // The current row is checked besides the selected one, since the keyboard goes on from it: had
    // the right click moved it, the next Down would start from the wrong place.
    QCOMPARE(f->entryList->currentRow(), 0);
    QCOMPARE(f->fieldTexts(), shown);
}

void tst_MainWindow::contextMenuKeysOpenTheMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("scrolledAway");  // the current row is out of view
    QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << false;
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << false;
    QTest::newRow("menu key, current row scrolled out of view")
            << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
}

// The menu opens below the current row, or at the list's top left corner when that row is
// out of view; the selection stays.
void tst_MainWindow::contextMenuKeysOpenTheMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, scrolledAway);
    ArcWriter writer;
    // A hundred rows are more than the list's height can show, so scrolling to the end takes row 1
    // out of view.
    for (int i = 0; i < 100; ++i)
        writer.entry("entry" + QByteArray::number(i), "x");
    QVERIFY(writer.writeTo(f->path(u"many.arc"_s)));
    f->open(f->path(u"many.arc"_s));
    f->clickRow(1);
    if (scrolledAway)
        f->entryList->scrollToBottom();
    const QRect row = f->rowRect(1);
    // Makes sure that the row really is where the data row claims, before the menu's place is
    // judged by it. A row only partly in view counts as out of view.
    QCOMPARE(f->entryList->viewport()->rect().contains(row), !scrolledAway);
    const QPoint expected =
            f->entryList->viewport()->mapToGlobal(scrolledAway ? QPoint() : row.bottomLeft());

    f->entryList->setFocus();
    // Keys carry no position, unlike a right click, so the window has to choose the place for the
    // menu itself.
    QTest::keyClick(f->entryList, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(f->entryMenu->isVisible());
    QCOMPARE(f->entryMenu->pos(), expected);
    QCOMPARE(f->entryList->selectedRow(), 1);
}

void tst_MainWindow::menuItemsHaveAccelerators_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("key");
    QTest::newRow("Extract") << u"extractAction"_s << int(Qt::Key_E);
    QTest::newRow("Extract all") << u"extractAllAction"_s << int(Qt::Key_A);
    QTest::newRow("Extract to…") << u"extractToAction"_s << int(Qt::Key_T);
    QTest::newRow("Extract all to…") << u"extractAllToAction"_s << int(Qt::Key_O);
    QTest::newRow("Preview") << u"previewAction"_s << int(Qt::Key_P);
    QTest::newRow("Help") << u"helpAction"_s << int(Qt::Key_H);
}

// Only the choice is under test: the menu's triggered signal must name exactly one action, the
// expected one. No entry is selected after openSample(), so an action that needs one has nothing
// to work on.
void tst_MainWindow::menuItemsHaveAccelerators()
{
    QFETCH(QString, action);
    QFETCH(int, key);
    openSample();
    QList<QAction *> triggered;
    connect(f->entryMenu, &QMenu::triggered, this, [&](QAction *chosen) { triggered << chosen; });
    f->entryList->setFocus();
    QTest::keyClick(f->entryList, Qt::Key_Menu);
    QTRY_VERIFY(f->entryMenu->isVisible());
    QTest::keyClick(f->entryMenu, Qt::Key(key));
    QCOMPARE(triggered, QList<QAction *>{f->window->findChild<QAction *>(action)});
}

void tst_MainWindow::keysOpenTheDialog_data()
{
    QTest::addColumn<int>("modifier");
    QTest::newRow("Ctrl+O") << int(Qt::ControlModifier);
    QTest::newRow("Alt+O, the button's accelerator") << int(Qt::AltModifier);
}

// Also with the focus in the list, and not while a copy runs.
void tst_MainWindow::keysOpenTheDialog()
{
    QFETCH(int, modifier);
    openSample();
    f->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
    QCOMPARE(QApplication::focusWidget(), f->entryList);
    // Sets the answer for the next dialog, which the key is about to open. The load in
    // openSample() was the first dialog, so this one makes two.
    f->dialog.cancel();
    // Sent to the window and not to a widget, the key takes the way of a real press: shortcuts are
    // tried before the focused list gets it.
    QTest::keyClick(f->window->windowHandle(), Qt::Key_O, Qt::KeyboardModifiers(modifier));
    // An accelerator shows the button pressed for a moment before it clicks it.
    QTRY_COMPARE(f->dialog.shown.size(), 2u);

    f->clickRow(1);
    // Stops the copy partway, so that the second press surely falls within it. Without the hold
    // this small entry could be finished before the key arrives.
    f->copy.holdAt(0, 0);
    f->extractAction->trigger();
    QTRY_VERIFY(f->copy.holding());
    QTest::keyClick(f->window->windowHandle(), Qt::Key_O, Qt::KeyboardModifiers(modifier));
    f->copy.release();
    QVERIFY(f->copyEnded());
    // Counted only after the copy has ended, so a dialog that was merely put off until then would
    // show up as a third.
    QCOMPARE(f->dialog.shown.size(), 2u);
}

// What the tool does, where its files go, its keys and version; F1 again brings the same window.
void tst_MainWindow::f1ShowsTheHelp()
{
    f->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
    QTest::keyClick(f->window->windowHandle(), Qt::Key_F1);
    auto *help = f->window->findChild<QDialog *>(u"helpWindow"_s);
    QVERIFY(help);
    QVERIFY(help->isVisible());
    // The help must leave the main window usable while it is open, so that the text can be read
    // beside the work it describes.
    QVERIFY(!help->isModal());
    const auto *text = help->findChild<QTextBrowser *>(u"helpText"_s);
    QVERIFY(text);
    const QString plain = text->toPlainText();
    // Anchored at the start and open as to the numbers, so a new version needs no change here.
    QVERIFY2(plain.contains(QRegularExpression(u"^Veltrane PC ARC Extractor \\d+\\.\\d+"_s)),
             qPrintable(plain));
    // The texts are made from this run's own folder, so the help has to show where files really
    // go, down to an example entry below that folder.
    for (const QString &said :
         {QDir::toNativeSeparators(f->dir.path()),
          QDir::toNativeSeparators(f->path(u"data/maps/level1.map"_s)), u"Ctrl+O"_s, u"Ctrl+F"_s,
          u"Ctrl+I"_s, u"F1"_s})
        QVERIFY2(plain.contains(said), qPrintable(said));

    help->close();
    f->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
    QTest::keyClick(f->window->windowHandle(), Qt::Key_F1);
    // One window by that name, and the same pointer visible again: closing the help must hide it
    // and not delete it, or help would no longer be valid here.
    QCOMPARE(f->window->findChildren<QDialog *>(u"helpWindow"_s).size(), 1);
    QVERIFY(help->isVisible());
}

// The preview, the index and the help open within the screen, each lower than the one before,
// and none over the six fields and their labels, whatever room the screen has beside the window.
void tst_MainWindow::windowsOpenClearOfTheFields()
{
    openSample();
    // Leaves 150 pixels to the left of the window and the rest of the screen's width to its right,
    // so the two sides offer different room.
    f->window->move(f->window->screen()->availableGeometry().topLeft() + QPoint(150, 0));
    f->clickRow(0);
    for (const QString &action : {u"previewAction"_s, u"indexAction"_s, u"helpAction"_s})
        f->window->findChild<QAction *>(action)->trigger();

    // Uniting with an empty rectangle gives the other one, so this starts from nothing. The first
    // and last labels stretch the area to the left edge of the column, from x 304 to 240, and
    // cover the labels between them.
    QRect fields;
    for (const TextField *field : f->detailFields)
        fields |= field->geometry();
    for (const QString &label : {u"fileNameLabel"_s, u"unk3Label"_s})
        fields |= f->window->findChild<QLabel *>(label)->geometry();
    const QRect fieldsOnScreen(f->window->mapToGlobal(fields.topLeft()), fields.size());
    const QRect available = f->window->screen()->availableGeometry();
    const QList<QWidget *> opened = {f->window->findChild<PreviewWindow *>(),
                                     f->window->findChild<QWidget *>(u"indexWindow"_s),
                                     f->window->findChild<QWidget *>(u"helpWindow"_s)};
    const QRect mainFrame = f->window->frameGeometry();
    // The wider of the two sides counts, as a window may open on either.
    const int roomBeside = std::max(available.right() - mainFrame.right(),
                                    mainFrame.left() - available.left());
    const int roomBelow = available.bottom() - fieldsOnScreen.bottom();
    // Holds the top of the last window judged. A window skipped below does not change it, so the
    // next is compared with the one before that.
    int top = -1;
    for (const QWidget *window : opened) {
        QVERIFY(window);
        QVERIFY2(window->isVisible(), qPrintable(window->objectName()));
        const QRect frame = window->frameGeometry();
        const QString where = u"%1: %2,%3 %4×%5"_s.arg(window->objectName()).arg(frame.x())
                                      .arg(frame.y()).arg(frame.width()).arg(frame.height());
        // Only a window that cannot be smaller than the screen's room leaves it where it is.
        const QSize smallest = window->minimumSizeHint();
        // A window has to fit either beside the main window or below the fields. If its smallest
        // size is too wide for the one and too high for the other, no place can meet the checks,
        // and the test warns and goes on instead of failing.
        if (smallest.width() > available.width()
            || (smallest.width() > roomBeside && smallest.height() > roomBelow)) {
            qWarning("%s is larger at its smallest than the room this screen has for it",
                     qPrintable(where));
            continue;
        }
        QVERIFY2(frame.top() > top, qPrintable(where));
        top = frame.top();
        QVERIFY2(!frame.intersects(fieldsOnScreen), qPrintable(where));
        QVERIFY2(available.contains(frame), qPrintable(where));
    }
}

void tst_MainWindow::extractWritesTheShownEntry_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("folder");  // chosen, below the program folder; "" for none
    QTest::newRow("Extract") << u"extractAction"_s << QString();
    QTest::newRow("Extract to…") << u"extractToAction"_s << u"out"_s;
}

// No message box: the line under the list says where the file was written, and the list
// makes room for it.
void tst_MainWindow::extractWritesTheShownEntry()
{
    QFETCH(QString, action);
    QFETCH(QString, folder);
    openSample();
    auto *status = f->window->findChild<StatusLine *>(u"statusLine"_s);
    QVERIFY(status);
    QVERIFY(status->isHidden());
    // Taken while the status line is hidden; the later checks use it as the bottom edge that list
    // and line must share in turn.
    const int listBottom = f->entryList->geometry().bottom();
    const QString output = folder.isEmpty() ? f->dir.path() : f->path(folder);
    QVERIFY(QDir().mkpath(output));
    // The answer is ready for "Extract to" alone; plain Extract writes into the program folder,
    // which is why output is that folder when none is given.
    f->folders.choose(output);
    f->clickRow(1);
    QVERIFY(f->run(f->window->findChild<QAction *>(action)));
    QVERIFY(f->messages.failures.empty());
    QVERIFY(f->messages.informations.isEmpty());
    // The entry's own folders are made below the output folder, and its leading backslash does not
    // lead out of it.
    QFile file(output + u"/dir/sub/deep/second.bin"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(3000, 'x') + "tail");

    QVERIFY(status->isVisible());
    QCOMPARE(status->path(), QDir::toNativeSeparators(file.fileName()));
    // The line ends where the list did, so the room comes out of the list and the window keeps its
    // size.
    QCOMPARE(status->geometry().bottom(), listBottom);
    QVERIFY(f->entryList->geometry().bottom() < status->geometry().top());
    // Under the list and the fields' column both: the path has their width.
    QCOMPARE(status->geometry().left(), f->entryList->geometry().left());
    QCOMPARE(status->geometry().right(), f->detailFields[0]->geometry().right());

    // A failure is told in the message box; the line goes.
    f->detailFields[SizeField]->setFieldText(u"x"_s);
    QVERIFY(f->run(f->extractAction));
    QCOMPARE(f->messages.failures.size(), 1u);
    QVERIFY(status->isHidden());
    QCOMPARE(f->entryList->geometry().bottom(), listBottom);
}

void tst_MainWindow::extractUsesTheFieldsAsTheyStand()
{
    openSample();
    f->clickRow(0);
    // Carve out the archive's header by typing its range over the shown entry's.
    for (auto [field, text] : {std::pair{f->detailFields[1], u"0"_s}, std::pair{f->detailFields[2], u"8"_s}}) {
        // Selecting everything first makes the typed digits replace the old number instead of
        // being added to it.
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    QVERIFY(f->run(f->extractAction));
    QVERIFY(f->messages.failures.empty());
    QFile file(f->path(u"first.txt"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_archive.left(8));
}

void tst_MainWindow::extractAfterRightClickOnAnotherRowTakesTheSelectedEntry()
{
    openSample();
    f->clickRow(0);
    f->clickRow(1, Qt::RightButton);
    QTRY_VERIFY(f->entryMenu->isVisible());
    QVERIFY(f->run(f->extractAction));
    // Nothing from row 1 may appear: extracting that entry would have made the folder dir beside
    // these two files.
    QCOMPARE(dirListing(f->dir.path()), (QStringList{u"first.txt"_s, u"game.arc"_s}));
}

void tst_MainWindow::nothingToExtractIsSaid_data()
{
    QTest::addColumn<bool>("loaded");  // an archive is open, else the first open was cancelled
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("fields");  // typed into "Filename:", "Offset:" and "Size:"
    QTest::addColumn<int>("error");           // 0: extracted
    QTest::addColumn<QString>("says");

    const QStringList empty(3, QString());
    for (const QString &action : {u"extractAction"_s, u"extractAllAction"_s, u"extractToAction"_s,
                                  u"extractAllToAction"_s, u"previewAction"_s}) {
        QTest::addRow("%s with no archive open", qPrintable(action))
                << false << action << empty << int(NoArchiveOpen) << Says::NoArchiveOpen;
    }
    // Right after a load the fields are empty.
    for (const QString &action : {u"extractAction"_s, u"extractToAction"_s, u"previewAction"_s}) {
        QTest::addRow("%s right after a load", qPrintable(action))
                << true << action << empty << int(NoEntryChosen) << Says::NoEntryChosen;
    }
    QTest::newRow("Extract all right after a load") << true << u"extractAllAction"_s << empty << 0
                                                    << QString();
    // An empty field means different things by its company. All three empty mean that no entry was
    // chosen; with a name and a size present, an empty offset is a number that cannot be read, and
    // the message names that field.
    QTest::newRow("Extract with only the offset erased")
            << true << u"extractAction"_s << QStringList{u"\\first.txt"_s, QString(), u"3"_s}
            << int(FieldNotANumber) << u"\"Offset:\" "_s + Says::NotANumber;
    // The range is valid, so only the name is left to refuse: with none, the path to write would
    // be the folder itself.
    QTest::newRow("Extract of a range typed in, with no name")
            << true << u"extractAction"_s << QStringList{QString(), u"0"_s, u"8"_s}
            << int(NameRefused) << Says::NamesAFolder;
}

// What is missing is said before anything else happens: no folder dialog, no file.
void tst_MainWindow::nothingToExtractIsSaid()
{
    QFETCH(bool, loaded);
    QFETCH(QString, action);
    QFETCH(QStringList, fields);
    QFETCH(int, error);
    QFETCH(QString, says);
    if (loaded)
        openSample();
    else
        f->open();
    for (int i = 0; i < fields.size(); ++i)
        f->detailFields[i]->setText(fields[i]);
    // An answer is ready even for the rows that must not ask, so a dialog shown by mistake is
    // recorded in startedIn and fails the check below.
    f->folders.choose(f->dir.path());
    QVERIFY(f->run(f->window->findChild<QAction *>(action)));

    // Extracting all needs no chosen entry, so right after a load it succeeds and reports once in
    // an information box.
    if (!error) {
        QVERIFY(f->messages.failures.empty());
        QCOMPARE(f->messages.informations.size(), 1);
        return;
    }
    QCOMPARE(f->messages.failures.size(), 1u);
    QCOMPARE(f->messages.failures[0].number, error);
    QVERIFY2(f->messages.failures[0].description.contains(says),
             qPrintable(f->messages.failures[0].description));
    if (error == NoArchiveOpen || error == NoEntryChosen)
        QVERIFY(f->folders.startedIn.isEmpty());
    QVERIFY(!f->window->findChild<PreviewWindow *>());
    // The folder may hold at most the archive the test wrote: a refused extraction leaves no file,
    // not even an empty one.
    QCOMPARE(dirListing(f->dir.path()), loaded ? QStringList{u"game.arc"_s} : QStringList());
}

// Widgets need a full QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
