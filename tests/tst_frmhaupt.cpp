#include "arcwriter.h"
#include "ondisk.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QMenuBar>
#include <QToolTip>

using namespace Qt::StringLiterals;

// The main window as a user meets it: its layout, its states and its handlers, driven through
// its controls.
class tst_frmHaupt final : public QObject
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
    void secondOpenPresetsThePreviousFile();
    void extractEnabledEvenAfterACancelledFirstOpen();
    void cancelAfterALoadListsTheSameEntriesAgain();
    void clickShowsTheEntry();
    void keyboardSelectionShowsTheEntry();
    void typeAheadFindsNamesWithOrWithoutTheirBackslash_data();
    void typeAheadFindsNamesWithOrWithoutTheirBackslash();
    void rightClickBeforeAnyOpenShowsExtractDisabled();
    void rightClickOnAnotherRowKeepsSelectionAndFields();
    void contextMenuKeysOpenTheMenu_data();
    void contextMenuKeysOpenTheMenu();

    void extractWritesTheShownEntry();
    void extractUsesTheFieldsAsTheyStand();
    void extractAfterRightClickOnAnotherRowTakesTheSelectedEntry();
    void extractFailureIsReported();

private:
    void openSample();
    void closeMenu();
    // The text of the tooltip that a pause of the pointer at pos over widget shows; empty for none.
    static QString tooltipAt(QWidget *widget, const QPoint &pos);

    std::unique_ptr<WindowFixture> f;
    QByteArray m_archive;
};

void tst_frmHaupt::init()
{
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->complete());
    f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
}

void tst_frmHaupt::cleanup()
{
    closeMenu();
    f.reset();
}

void tst_frmHaupt::openSample()
{
    const ArcWriter writer = ArcWriter()
                                     .entry("first.txt", "first entry")
                                     .entry("dir\\sub\\deep\\second.bin", QByteArray(3000, 'x') + "tail")
                                     .entry("empty.dat", QByteArray(), 0xFEEDu, 0x8000, 1);
    m_archive = writer.bytes();
    QVERIFY(writer.writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    QCOMPARE(f->lstObjekte->count(), 3);
}

void tst_frmHaupt::closeMenu()
{
    if (f && f->mnuMyPopUp->isVisible())
        f->mnuMyPopUp->close();
}

void tst_frmHaupt::started()
{
    QCOMPARE(f->window->windowTitle(), u"Veltrane PC ARC Extractor"_s);
    QCOMPARE(f->window->size(), QSize(473, 467));
    QCOMPARE(f->window->minimumSize(), QSize(473, 467));
    QCOMPARE(f->lstObjekte->count(), 0);
    QCOMPARE(f->lblFiles2->text(), QString());
    QCOMPARE(f->fieldTexts(), QStringList(6, QString()));
    const QList<QAction *> items = {f->mnuExtract, f->mnuExtractAll, f->mnuExtractTo,
                                    f->mnuExtractAllTo, f->mnuPreview};
    QCOMPARE(f->mnuMyPopUp->actions(), items);
    QStringList texts;
    for (const QAction *item : items) {
        texts << item->text();
        QVERIFY2(!item->isEnabled(), qPrintable(item->text()));
    }
    QCOMPARE(texts, (QStringList{u"Extract"_s, u"Extract all"_s, u"Extract to\u2026"_s,
                                 u"Extract all to\u2026"_s, u"Preview"_s}));
    QVERIFY(!f->window->findChild<QMenuBar *>());
}

void tst_frmHaupt::layout_data()
{
    // Pixels at 96 dpi: the window's twips divided by 15. Fields may be taller, to fit the font;
    // their labels are as tall as they are.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("cmdOpen") << u"cmdOpen"_s << u"Open ARC file"_s << QRect(8, 8, 225, 25);
    QTest::newRow("lstObjekte") << u"lstObjekte"_s << QString() << QRect(8, 40, 225, 420);
    QTest::newRow("Frame1") << u"Frame1"_s << u"Info"_s << QRect(240, 8, 225, 41);
    QTest::newRow("lblFiles1") << u"lblFiles1"_s << u"Files:"_s << QRect(8, 16, 65, 17);
    QTest::newRow("lblFiles2") << u"lblFiles2"_s << QString() << QRect(80, 16, 105, 17);
    QTest::newRow("lblName") << u"lblName"_s << u"Filename:"_s << QRect(240, 56, 57, 17);
    QTest::newRow("lblNoff") << u"lblNoff"_s << u"Offset:"_s << QRect(240, 80, 57, 17);
    QTest::newRow("Label1") << u"Label1"_s << u"Size:"_s << QRect(240, 104, 57, 17);
    QTest::newRow("Label2") << u"Label2"_s << u"UNK1:"_s << QRect(240, 128, 57, 17);
    QTest::newRow("Label3 has no colon") << u"Label3"_s << u"UNK2"_s << QRect(240, 152, 57, 17);
    QTest::newRow("Label4") << u"Label4"_s << u"UNK3:"_s << QRect(240, 176, 57, 17);
    for (int i = 0; i < 6; ++i)
        QTest::addRow("txtFile%d", i) << u"txtFile%1"_s.arg(i) << QString() << QRect(304, 56 + 24 * i, 161, 19);
}

void tst_frmHaupt::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);
    QWidget *widget = f->window->findChild<QWidget *>(name);
    QVERIFY(widget);
    QRect actual = widget->geometry();
    if (name.startsWith(u"txtFile"_s)) {
        QVERIFY(actual.height() >= 19 && actual.height() <= 22);
        actual.setHeight(19);
    }
    if (const auto *label = qobject_cast<QLabel *>(widget); label && label->buddy()) {
        QCOMPARE(actual.top(), label->buddy()->y());
        QCOMPARE(actual.height(), label->buddy()->height());
        actual.setHeight(17);
    }
    // Below the frame's caption where the style draws it above the frame's line.
    if (name.startsWith(u"lblFiles"_s))
        geometry.moveTop(qMax(16, f->window->findChild<QGroupBox *>()->contentsRect().top()));
    QCOMPARE(actual, geometry);
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(label->text(), text);
    if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), text);
    if (auto *frame = qobject_cast<QGroupBox *>(widget))
        QCOMPARE(frame->title(), text);
}

void tst_frmHaupt::tabOrder()
{
    QList<QWidget *> expected = {f->cmdOpen, f->lstObjekte};
    for (TextField *field : f->txtFile)
        expected << field;
    QList<QWidget *> chain;
    QWidget *widget = f->cmdOpen;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain << widget;
        widget = widget->nextInFocusChain();
    } while (widget != f->cmdOpen);
    QCOMPARE(chain, expected);
}

void tst_frmHaupt::fieldsAreNamedByTheirLabels()
{
    const QStringList labels = {u"Filename:"_s, u"Offset:"_s, u"Size:"_s, u"UNK1:"_s, u"UNK2"_s, u"UNK3:"_s};
    for (int i = 0; i < 6; ++i) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(f->txtFile[i]);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), labels[i]);
    }
}

void tst_frmHaupt::extraSizeIsSharedByListAndFields_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("listExtra");  // the rest of the extra width goes to the fields
    QTest::newRow("200 wider, 100 taller") << QSize(673, 567) << 100;
    QTest::newRow("1200 x 900") << QSize(1200, 900) << 364;
    QTest::newRow("1 wider: the list takes it") << QSize(474, 467) << 1;
}

// The left column widens by listExtra; the right column moves over by as much and its frame,
// count and fields widen by the rest; extra height goes to the list.
void tst_frmHaupt::extraSizeIsSharedByListAndFields()
{
    QFETCH(QSize, size);
    QFETCH(int, listExtra);
    const int fieldsExtra = size.width() - 473 - listExtra;
    QVERIFY(listExtra >= fieldsExtra);
    f->window->resize(size);
    QCOMPARE(f->window->size(), size);

    QCOMPARE(f->cmdOpen->geometry(), QRect(8, 8, 225 + listExtra, 25));
    QCOMPARE(f->lstObjekte->geometry(), QRect(8, 40, 225 + listExtra, 420 + size.height() - 467));
    QCOMPARE(f->window->findChild<QGroupBox *>()->geometry(), QRect(240 + listExtra, 8, 225 + fieldsExtra, 41));
    QCOMPARE(f->lblFiles2->width(), 105 + fieldsExtra);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(f->txtFile[i]->x(), 304 + listExtra);
        QCOMPARE(f->txtFile[i]->width(), 161 + fieldsExtra);
    }
    const QRect label = f->window->findChild<QLabel *>(u"lblName"_s)->geometry();
    QCOMPARE(label.topLeft(), QPoint(240 + listExtra, 56));
    QCOMPARE(label.width(), 57);
}

void tst_frmHaupt::textsThatDoNotFitShowInTooltips_data()
{
    QTest::addColumn<bool>("wide");  // the window at 1200 x 900
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("shown");
    QTest::newRow("long name") << false << 1 << true;
    QTest::newRow("short name") << false << 0 << false;
    QTest::newRow("long name in a wide window") << true << 1 << false;
}

// A list row and a field whose text is cut off show all of it when the pointer rests on them.
void tst_frmHaupt::textsThatDoNotFitShowInTooltips()
{
    QFETCH(bool, wide);
    QFETCH(int, row);
    QFETCH(bool, shown);
    // A name of about 350 pixels: wider than the list and the field at first, narrower than
    // either at 1200 x 900.
    QByteArray name = "dir\\.bin";
    while (f->lstObjekte->fontMetrics().horizontalAdvance(QString::fromLatin1(name)) < 350)
        name.insert(4, 'x');
    QVERIFY(name.size() <= 64);
    QVERIFY(ArcWriter().entry("short.txt", "s").entry(name, "l").writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    if (wide)
        f->window->resize(1200, 900);
    f->clickRow(row);
    const QString text = f->lstObjekte->item(row)->text();

    QCOMPARE(tooltipAt(f->lstObjekte->viewport(), f->rowCenter(row)), shown ? text : QString());
    QCOMPARE(tooltipAt(f->txtFile[0], f->txtFile[0]->rect().center()), shown ? text : QString());
    // The number fields always fit.
    QCOMPARE(tooltipAt(f->txtFile[1], f->txtFile[1]->rect().center()), QString());
}

QString tst_frmHaupt::tooltipAt(QWidget *widget, const QPoint &pos)
{
    // QToolTip::hideText() lets a tooltip linger for a moment; the one before must be gone.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->inherits("QTipLabel"))
            window->hide();
    }
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QCoreApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

void tst_frmHaupt::openDialogStartsInTheProgramFolder()
{
    f->open();
    QCOMPARE(f->dialog.shown.size(), 1u);
    QCOMPARE(f->dialog.shown[0].folder, f->dir.path());
    QCOMPARE(f->dialog.shown[0].preset, QString());
}

void tst_frmHaupt::secondOpenPresetsThePreviousFile()
{
    openSample();
    f->open();
    QCOMPARE(f->dialog.shown.size(), 2u);
    QCOMPARE(f->dialog.shown[1].preset, f->path(u"game.arc"_s));
}

void tst_frmHaupt::extractEnabledEvenAfterACancelledFirstOpen()
{
    f->open();
    QVERIFY(f->mnuExtract->isEnabled());
    QVERIFY(f->mnuExtractAll->isEnabled());
    QCOMPARE(f->lblFiles2->text(), u"0"_s);
    QVERIFY(f->messages.failures.empty());
}

void tst_frmHaupt::cancelAfterALoadListsTheSameEntriesAgain()
{
    openSample();
    f->clickRow(1);
    QCOMPARE(f->fieldTexts()[0], u"\\dir\\sub\\deep\\second.bin"_s);
    const QStringList rows = f->rowTexts();

    f->open();
    QCOMPARE(f->rowTexts(), rows);
    QCOMPARE(f->itemData(), (QList<int>{4, 5, 6}));
    QCOMPARE(f->fieldTexts(), QStringList(6, QString()));
    QVERIFY(f->mnuExtract->isEnabled());
}

void tst_frmHaupt::clickShowsTheEntry()
{
    openSample();
    f->clickRow(2);
    QCOMPARE(f->fieldTexts(), (QStringList{u"\\empty.dat"_s, QString::number(8 + 3 * 80 + 11 + 3004),
                                            u"0"_s, u"FEED"_s, u"8000"_s, u"1"_s}));
    f->clickRow(0);
    QCOMPARE(f->fieldTexts()[0], u"\\first.txt"_s);
}

void tst_frmHaupt::keyboardSelectionShowsTheEntry()
{
    openSample();
    f->clickRow(0);
    QTest::keyClick(f->lstObjekte, Qt::Key_Down);
    QCOMPARE(f->lstObjekte->selectedRow(), 1);
    QCOMPARE(f->fieldTexts()[0], u"\\dir\\sub\\deep\\second.bin"_s);
}

void tst_frmHaupt::typeAheadFindsNamesWithOrWithoutTheirBackslash_data()
{
    QTest::addColumn<QString>("typed");  // in quick succession
    QTest::addColumn<int>("row");        // selected afterwards; -1: none
    QTest::newRow("without the backslash") << u"gam"_s << 3;
    QTest::newRow("with the backslash") << u"\\gam"_s << 3;
    QTest::newRow("in other case") << u"GAM"_s << 3;
    QTest::newRow("a folder's name") << u"dat"_s << 1;
    QTest::newRow("not inside a name") << u"mma"_s << -1;
    QTest::newRow("past the name's folder") << u"data\\gam"_s << 2;
    QTest::newRow("the same key again moves on") << u"gg"_s << 4;
}

void tst_frmHaupt::typeAheadFindsNamesWithOrWithoutTheirBackslash()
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
    QCOMPARE(f->lstObjekte->count(), 5);
    f->lstObjekte->setFocus();
    QTest::keyClicks(f->lstObjekte, typed);
    QCOMPARE(f->lstObjekte->selectedRow(), row);
    if (row >= 0)
        QCOMPARE(f->fieldTexts()[0], f->lstObjekte->item(row)->text());
}

void tst_frmHaupt::rightClickBeforeAnyOpenShowsExtractDisabled()
{
    QTest::mouseClick(f->lstObjekte->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QTRY_VERIFY(f->mnuMyPopUp->isVisible());
    QVERIFY(!f->mnuExtract->isEnabled());
}

void tst_frmHaupt::rightClickOnAnotherRowKeepsSelectionAndFields()
{
    openSample();
    f->clickRow(0);
    const QStringList shown = f->fieldTexts();
    f->clickRow(2, Qt::RightButton);
    QTRY_VERIFY(f->mnuMyPopUp->isVisible());
    const QPoint menuAt = f->lstObjekte->viewport()->mapToGlobal(f->rowCenter(2));
    QCOMPARE(f->mnuMyPopUp->pos(), menuAt);
    QCOMPARE(f->lstObjekte->selectedRow(), 0);
    QCOMPARE(f->lstObjekte->currentRow(), 0);
    QCOMPARE(f->fieldTexts(), shown);
}

void tst_frmHaupt::contextMenuKeysOpenTheMenu_data()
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
void tst_frmHaupt::contextMenuKeysOpenTheMenu()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, scrolledAway);
    ArcWriter writer;
    for (int i = 0; i < 100; ++i)
        writer.entry("entry" + QByteArray::number(i), "x");
    QVERIFY(writer.writeTo(f->path(u"many.arc"_s)));
    f->open(f->path(u"many.arc"_s));
    f->clickRow(1);
    if (scrolledAway)
        f->lstObjekte->scrollToBottom();
    const QRect row = f->lstObjekte->visualItemRect(f->lstObjekte->item(1));
    QCOMPARE(f->lstObjekte->viewport()->rect().contains(row), !scrolledAway);
    const QPoint expected =
            f->lstObjekte->viewport()->mapToGlobal(scrolledAway ? QPoint() : row.bottomLeft());

    f->lstObjekte->setFocus();
    QTest::keyClick(f->lstObjekte, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(f->mnuMyPopUp->isVisible());
    QCOMPARE(f->mnuMyPopUp->pos(), expected);
    QCOMPARE(f->lstObjekte->selectedRow(), 1);
}

void tst_frmHaupt::extractWritesTheShownEntry()
{
    openSample();
    f->clickRow(1);
    QVERIFY(f->run(f->mnuExtract));
    QVERIFY(f->messages.failures.empty());
    QVERIFY(f->messages.informations.isEmpty());
    QFile file(f->path(u"dir/sub/deep/second.bin"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(3000, 'x') + "tail");
}

void tst_frmHaupt::extractUsesTheFieldsAsTheyStand()
{
    openSample();
    f->clickRow(0);
    // Carve out the archive's header by typing its range over the shown entry's.
    for (auto [field, text] : {std::pair{f->txtFile[1], u"0"_s}, std::pair{f->txtFile[2], u"8"_s}}) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    QVERIFY(f->run(f->mnuExtract));
    QVERIFY(f->messages.failures.empty());
    QFile file(f->path(u"first.txt"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_archive.left(8));
}

void tst_frmHaupt::extractAfterRightClickOnAnotherRowTakesTheSelectedEntry()
{
    openSample();
    f->clickRow(0);
    f->clickRow(1, Qt::RightButton);
    QTRY_VERIFY(f->mnuMyPopUp->isVisible());
    QVERIFY(f->run(f->mnuExtract));
    QCOMPARE(dirListing(f->dir.path()), (QStringList{u"first.txt"_s, u"game.arc"_s}));
}

void tst_frmHaupt::extractFailureIsReported()
{
    openSample();
    // Right after a load the fields are empty: there is nothing to extract.
    QVERIFY(f->run(f->mnuExtract));
    QCOMPARE(f->messages.failures.size(), 1u);
    QCOMPARE(f->messages.failures[0].number, int(FieldNotANumber));
    QCOMPARE(dirListing(f->dir.path()), QStringList{u"game.arc"_s});
}

QTEST_MAIN(tst_frmHaupt)
#include "tst_frmhaupt.moc"
