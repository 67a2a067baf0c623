#include "arcwriter.h"
#include "core/extract/extractionreport.h"
#include "ondisk.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QProgressDialog>

using namespace Qt::StringLiterals;

// The main window's find field: hidden until asked for, it filters the list as it is typed,
// says how many entries it shows, and "Extract all" takes those.
class tst_FindEntries final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hiddenUntilAskedForThenBelowTheList_data();
    void hiddenUntilAskedForThenBelowTheList();
    void typingFiltersTheList_data();
    void typingFiltersTheList();
    void enterMovesToTheFirstEntryFound();
    void escapeShowsEveryEntryAndKeepsTheSelectedOne();
    void entryHiddenByTheFilterStaysInTheFields();
    void extractAllTakesTheEntriesShown_data();
    void extractAllTakesTheEntriesShown();
    void aLoadClearsTheFilter();

private:
    void openArchive();
    void pressFind();
    QStringList shownRows() const;

    std::unique_ptr<WindowFixture> f;
    QWidget *findBar = nullptr;
    QLineEdit *findField = nullptr;
    QLabel *findCount = nullptr;
};

void tst_FindEntries::init()
{
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->complete());
    findBar = f->window->findChild<QWidget *>(u"findBar"_s);
    findField = f->window->findChild<QLineEdit *>(u"findField"_s);
    findCount = f->window->findChild<QLabel *>(u"findCount"_s);
    QVERIFY(findBar && findField && findCount);
    f->window->show();
    QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
}

void tst_FindEntries::cleanup()
{
    f.reset();
}

void tst_FindEntries::openArchive()
{
    const ArcWriter writer = ArcWriter()
                                     .entry("textures\\stone.tga", "stone")
                                     .entry("textures\\grass.TGA", "grass")
                                     .entry("maps\\level1.map", "level")
                                     .entry("maps\\textures.txt", "list")
                                     .entry("readme.txt", "read me");
    QVERIFY(writer.writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    QCOMPARE(f->entryList->count(), 5);
}

void tst_FindEntries::pressFind()
{
    QTest::keyClick(f->window->windowHandle(), Qt::Key_F, Qt::ControlModifier);
}

QStringList tst_FindEntries::shownRows() const
{
    return f->rowTexts();
}

void tst_FindEntries::hiddenUntilAskedForThenBelowTheList_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("Ctrl+F") << false;
    QTest::newRow("the context menu's \"Find…\"") << true;
}

// Hidden, it takes no room; shown, the list ends above it, where the list ended before.
void tst_FindEntries::hiddenUntilAskedForThenBelowTheList()
{
    QFETCH(bool, byMenu);
    const QRect list(8, 40, 225, 420);
    QVERIFY(findBar->isHidden());
    QCOMPARE(f->entryList->geometry(), list);
    if (byMenu)
        f->window->findChild<QAction *>(u"findAction"_s)->trigger();
    else
        pressFind();
    QVERIFY(findBar->isVisible());
    QVERIFY(findField->hasFocus());
    QCOMPARE(QAccessible::queryAccessibleInterface(findField)->text(QAccessible::Name),
             u"Find entries"_s);
    QCOMPARE(findBar->geometry().bottom(), list.bottom());
    QCOMPARE(findBar->geometry().left(), list.left());
    QCOMPARE(findBar->geometry().width(), list.width());
    QCOMPARE(f->entryList->geometry().top(), list.top());
    QVERIFY(f->entryList->geometry().bottom() < findBar->geometry().top());

    QTest::keyClick(findField, Qt::Key_Escape);
    QVERIFY(findBar->isHidden());
    QCOMPARE(f->entryList->geometry(), list);
}

void tst_FindEntries::typingFiltersTheList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("nothing yet") << QString()
                                 << QStringList{u"\\textures\\stone.tga"_s, u"\\textures\\grass.TGA"_s,
                                                u"\\maps\\level1.map"_s, u"\\maps\\textures.txt"_s,
                                                u"\\readme.txt"_s};
    QTest::newRow("plain text anywhere, in list order")
            << u"TEXTURES"_s
            << QStringList{u"\\textures\\stone.tga"_s, u"\\textures\\grass.TGA"_s, u"\\maps\\textures.txt"_s};
    QTest::newRow("an extension") << u"*.tga"_s
                                  << QStringList{u"\\textures\\stone.tga"_s, u"\\textures\\grass.TGA"_s};
    QTest::newRow("a folder without the backslash in front")
            << u"maps\\*"_s << QStringList{u"\\maps\\level1.map"_s, u"\\maps\\textures.txt"_s};
    QTest::newRow("one character") << u"\\maps\\level?.map"_s << QStringList{u"\\maps\\level1.map"_s};
    QTest::newRow("nothing found") << u"sound"_s << QStringList();
}

void tst_FindEntries::typingFiltersTheList()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    openArchive();
    pressFind();
    QTest::keyClicks(findField, typed);
    QCOMPARE(shownRows(), shown);
    QCOMPARE(findCount->text(), u"%1 of 5 shown"_s.arg(shown.size()));
    QCOMPARE(f->fileCount->text(), u"5"_s);
    // Each row still leads to its own entry.
    for (int row = 0; row < f->entryList->count(); ++row) {
        f->clickRow(row);
        QCOMPARE(f->fieldTexts()[0], shown[row]);
    }
}

void tst_FindEntries::enterMovesToTheFirstEntryFound()
{
    openArchive();
    pressFind();
    QTest::keyClicks(findField, u"maps"_s);
    QTest::keyClick(findField, Qt::Key_Return);
    QVERIFY(f->entryList->hasFocus());
    QCOMPARE(f->entryList->selectedRow(), 0);
    QCOMPARE(f->fieldTexts()[0], u"\\maps\\level1.map"_s);
    QVERIFY(findBar->isVisible());
    QCOMPARE(findField->text(), u"maps"_s);
}

void tst_FindEntries::escapeShowsEveryEntryAndKeepsTheSelectedOne()
{
    openArchive();
    f->clickRow(3);
    pressFind();
    QTest::keyClicks(findField, u"textures"_s);
    QCOMPARE(f->entryList->selectedRow(), 2);
    QTest::keyClick(findField, Qt::Key_Escape);

    QVERIFY(findBar->isHidden());
    QCOMPARE(findField->text(), QString());
    // The focus went straight to the list: the name shows from its start.
    QCOMPARE(f->detailFields[0]->cursorPosition(), 0);
    QCOMPARE(f->entryList->count(), 5);
    QCOMPARE(f->entryList->selectedRow(), 3);
    QCOMPARE(f->entryList->currentRow(), 3);
    QVERIFY(f->entryList->hasFocus());
    QCOMPARE(f->fieldTexts()[0], u"\\maps\\textures.txt"_s);
}

// The fields keep showing the selected entry that the filter hides, marked; found again, or
// all shown again by Escape, it is selected again and in view.
void tst_FindEntries::entryHiddenByTheFilterStaysInTheFields()
{
    ArcWriter writer;
    for (int i = 0; i < 300; ++i)
        writer.entry("data\\file" + QByteArray::number(i) + ".bin", "x");
    writer.entry("readme.txt", "read me");
    QVERIFY(writer.writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    auto *mark = f->window->findChild<QLabel *>(u"hiddenMark"_s);
    QVERIFY(mark);
    QVERIFY(mark->isHidden());
    f->setCurrentRow(300);
    f->entryList->scrollToTop();
    const QStringList shown = f->fieldTexts();
    QCOMPARE(shown[0], u"\\readme.txt"_s);

    pressFind();
    QTest::keyClicks(findField, u"file1"_s);
    QCOMPARE(f->entryList->selectedRow(), -1);
    QCOMPARE(f->fieldTexts(), shown);
    QVERIFY(mark->isVisible());
    QCOMPARE(mark->text(), u"(hidden by find)"_s);
    // What the fields hold is what Extract takes, typed into or not.
    f->detailFields[SizeField]->setFieldText(u"4"_s);

    QTest::keyClick(findField, Qt::Key_Escape);
    QCOMPARE(f->entryList->count(), 301);
    QCOMPARE(f->entryList->selectedRow(), 300);
    QCOMPARE(f->entryList->currentRow(), 300);
    QVERIFY(f->entryList->viewport()->rect().contains(f->rowRect(300)));
    QVERIFY(mark->isHidden());
    QCOMPARE(f->fieldTexts()[SizeField], u"4"_s);

    // Found again while typing.
    pressFind();
    QTest::keyClicks(findField, u"data"_s);
    QVERIFY(mark->isVisible());
    findField->selectAll();
    QTest::keyClicks(findField, u"read"_s);
    QCOMPARE(f->entryList->selectedRow(), 0);
    QVERIFY(mark->isHidden());

    // A load lists other entries: the mark goes with the rows.
    QTest::keyClicks(findField, u"x"_s);
    QVERIFY(mark->isVisible());
    f->open(f->path(u"game.arc"_s));
    QVERIFY(mark->isHidden());
}

void tst_FindEntries::extractAllTakesTheEntriesShown_data()
{
    QTest::addColumn<bool>("toAFolder");
    QTest::newRow("Extract all") << false;
    QTest::newRow("Extract all to…") << true;
}

void tst_FindEntries::extractAllTakesTheEntriesShown()
{
    QFETCH(bool, toAFolder);
    openArchive();
    const QString folder = toAFolder ? f->path(u"out"_s) : f->dir.path();
    QVERIFY(QDir().mkpath(folder));
    f->folders.choose(folder);
    pressFind();
    QTest::keyClicks(findField, u"*.tga"_s);
    f->copy.holdAt(0, 0);
    (toAFolder ? f->extractAllToAction : f->extractAllAction)->trigger();
    QTRY_VERIFY(f->copy.holding());
    auto *progress = f->window->findChild<QProgressDialog *>();
    QVERIFY(progress);
    QCOMPARE(progress->maximum(), 2 * 1000);
    f->copy.release();
    QVERIFY(f->copyEnded());

    QVERIFY(f->messages.failures.empty());
    QCOMPARE(f->messages.informations, QStringList{extractedText(2, folder, 5)});
    QCOMPARE(f->messages.informations[0],
             u"2 of 5 entries were extracted to \"%1\"."_s.arg(QDir::toNativeSeparators(folder)));
    QCOMPARE(dirListing(folder + u"/textures"_s), (QStringList{u"grass.TGA"_s, u"stone.tga"_s}));
    QVERIFY(!QFile::exists(folder + u"/readme.txt"_s));
    QVERIFY(!QFile::exists(folder + u"/maps"_s));
}

void tst_FindEntries::aLoadClearsTheFilter()
{
    openArchive();
    pressFind();
    QTest::keyClicks(findField, u"maps"_s);
    QCOMPARE(f->entryList->count(), 2);
    f->open();  // cancelled: the same archive again
    QCOMPARE(findField->text(), QString());
    QCOMPARE(f->entryList->count(), 5);
    QCOMPARE(findCount->text(), u"5 of 5 shown"_s);

    // Extract all then takes every entry, and says it as it does without a filter.
    QVERIFY(f->run(f->extractAllAction));
    QCOMPARE(f->messages.informations, QStringList{extractedText(5, f->dir.path())});
}

QTEST_MAIN(tst_FindEntries)
#include "tst_findentries.moc"
