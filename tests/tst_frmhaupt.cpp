#include "arcwriter.h"
#include "ondisk.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QMenuBar>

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
    void extraSizeGoesToListAndFields();

    void openDialogStartsInTheProgramFolder();
    void secondOpenPresetsThePreviousFile();
    void extractEnabledEvenAfterACancelledFirstOpen();
    void cancelAfterALoadListsTheSameEntriesAgain();
    void clickShowsTheEntry();
    void keyboardSelectionShowsTheEntry();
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
    QVERIFY(!f->mnuExtract->isEnabled());
    QCOMPARE(f->mnuMyPopUp->actions(),
             (QList<QAction *>{f->mnuExtract, f->mnuExtractAll, f->mnuPreview}));
    QVERIFY(!f->mnuExtractAll->isEnabled());
    QVERIFY(!f->mnuPreview->isEnabled());
    QVERIFY(!f->window->findChild<QMenuBar *>());
}

void tst_frmHaupt::layout_data()
{
    // Pixels at 96 dpi: the window's twips divided by 15. Fields may be taller, to fit the font.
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

void tst_frmHaupt::extraSizeGoesToListAndFields()
{
    f->window->resize(673, 567);
    QCOMPARE(f->lstObjekte->geometry(), QRect(8, 40, 225, 520));
    QCOMPARE(f->txtFile[0]->x(), 304);
    QCOMPARE(f->txtFile[0]->width(), 361);
    QCOMPARE(f->window->findChild<QLabel *>(u"lblName"_s)->geometry(), QRect(240, 56, 57, 17));
    QCOMPARE(f->cmdOpen->geometry(), QRect(8, 8, 225, 25));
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
    f->mnuExtract->trigger();
    QVERIFY(f->messages.failures.empty());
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
    f->mnuExtract->trigger();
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
    f->mnuExtract->trigger();
    QCOMPARE(dirListing(f->dir.path()), (QStringList{u"first.txt"_s, u"game.arc"_s}));
}

void tst_frmHaupt::extractFailureIsReported()
{
    openSample();
    // Right after a load the fields are empty: there is nothing to extract.
    f->mnuExtract->trigger();
    QCOMPARE(f->messages.failures.size(), 1u);
    QCOMPARE(f->messages.failures[0].number, int(FieldNotANumber));
    QCOMPARE(dirListing(f->dir.path()), QStringList{u"game.arc"_s});
}

QTEST_MAIN(tst_frmHaupt)
#include "tst_frmhaupt.moc"
