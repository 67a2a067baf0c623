#include "arcwriter.h"
#include "core/archive/indextablemodel.h"
#include "core/platform/ansitext.h"
#include "core/text/textencodings.h"
#include "ondisk.h"
#include "window/indexwindow.h"
#include "windowfixture.h"

#include <QLineEdit>
#include <QTableView>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The names of game.arc as Shift-JIS and as Windows-1252 decode them. In Shift-JIS the 0x5C of
// ソ is a character's second byte; in Windows-1252 it is a backslash, which leaves the first
// name naming a folder.
const QStringList ShiftJisNames = {u"\\テスト\\ソ"_s, u"\\readme.txt"_s, u"\\日本語.txt"_s};
const QStringList Windows1252Names = {u"\\ƒeƒXƒg\\ƒ\\"_s, u"\\readme.txt"_s,
                                      u"\\“ú–{Œê.txt"_s};

} // namespace

// "Names as…" in the list's context menu: the entries' names decoded in another code page,
// everywhere the window shows them, in what find finds and in what extraction writes.
class tst_NamesAs final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuOffersTheCodePagesOfNames();
    void namesAreInTheSystemsCodePageAtFirst();
    void namesAreDecodedAgainEverywhere();
    void aNameTypedIntoTheFieldStays();
    void findFindsTheNamesAsShown();
    void extractAllWritesTheNamesAsShown();
    void theNextLoadKeepsTheChoice();

private:
    void openArchive();
    void chooseNamesAs(unsigned codePage);
    QAction *namesAs(unsigned codePage) const;
    IndexWindow *openIndex();
    static QStringList column(const QTableView *table, int column);

    std::unique_ptr<WindowFixture> f;
};

void tst_NamesAs::init()
{
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->complete());
    f->window->show();
    QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
}

void tst_NamesAs::cleanup()
{
    f.reset();
}

void tst_NamesAs::openArchive()
{
    const ArcWriter writer = ArcWriter()
                                     .entry("\x83\x65\x83\x58\x83\x67\\\x83\x5C", "katakana")
                                     .entry("readme.txt", "ascii")
                                     .entry("\x93\xFA\x96\x7B\x8C\xEA.txt", "kanji");
    QVERIFY(writer.writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    QCOMPARE(f->entryList->count(), 3);
}

QAction *tst_NamesAs::namesAs(unsigned codePage) const
{
    return f->window->findChild<QAction *>(u"namesAs%1"_s.arg(codePage));
}

void tst_NamesAs::chooseNamesAs(unsigned codePage)
{
    QAction *action = namesAs(codePage);
    QVERIFY(action);
    action->trigger();
    QVERIFY(action->isChecked());
}

IndexWindow *tst_NamesAs::openIndex()
{
    QTest::keyClick(f->window->windowHandle(), Qt::Key_I, Qt::ControlModifier);
    auto *index = f->window->findChild<IndexWindow *>(u"indexWindow"_s);
    return index && QTest::qWaitForWindowExposed(index) ? index : nullptr;
}

QStringList tst_NamesAs::column(const QTableView *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        texts << table->model()->index(row, column).data().toString();
    return texts;
}

// The code pages of the text view less UTF-16, in its order; the system's is chosen at first.
void tst_NamesAs::menuOffersTheCodePagesOfNames()
{
    const auto *menu = f->window->findChild<QMenu *>(u"namesMenu"_s);
    QVERIFY(menu);
    QStringList items;
    QList<QAction *> checked;
    for (QAction *action : menu->actions()) {
        items << action->text();
        QVERIFY(action->isCheckable());
        if (action->isChecked())
            checked << action;
    }
    QStringList expected = {u"UTF-8"_s, u"Windows-1252"_s, u"Shift-JIS (932)"_s, u"GBK (936)"_s,
                            u"Big5 (950)"_s, u"EUC-KR (949)"_s};
    if (!QList<unsigned>{65001, 1252, 932, 936, 950, 949}.contains(AnsiText::codePage()))
        expected << encodingName(AnsiText::codePage());
    QCOMPARE(items, expected);
    QCOMPARE(checked, QList<QAction *>{namesAs(AnsiText::codePage())});
    for (const unsigned codePage : nameEncodings())
        QVERIFY2(AnsiText::isAvailable(codePage), qPrintable(encodingName(codePage)));
}

void tst_NamesAs::namesAreInTheSystemsCodePageAtFirst()
{
    openArchive();
    switch (AnsiText::codePage()) {
    case 932:
        QCOMPARE(f->rowTexts(), ShiftJisNames);
        break;
    case 1252:
        QCOMPARE(f->rowTexts(), Windows1252Names);
        break;
    default:
        QSKIP(qPrintable(u"The system's code page is %1"_s.arg(AnsiText::codePage())));
    }
}

// The list's rows, the fields of the entry shown, the index window's names and problems; the
// rows keep their entry-table columns and the selection.
void tst_NamesAs::namesAreDecodedAgainEverywhere()
{
    openArchive();
    f->clickRow(2);
    const QList<int> columns = f->itemData();
    const QStringList fields = f->fieldTexts();
    IndexWindow *index = openIndex();
    QVERIFY(index);
    const auto *table = index->findChild<QTableView *>(u"indexTable"_s);
    QVERIFY(table);
    const auto *folders = index->findChild<QTreeView *>(u"folderTree"_s);
    QVERIFY(folders);

    for (const auto &[codePage, names] : {std::pair(932u, ShiftJisNames),
                                          std::pair(1252u, Windows1252Names),
                                          std::pair(932u, ShiftJisNames)}) {
        chooseNamesAs(codePage);
        QCOMPARE(f->rowTexts(), names);
        QCOMPARE(f->itemData(), columns);
        QCOMPARE(f->entryList->selectedRow(), 2);
        QStringList shown = fields;
        shown[FileNameField] = names[2];
        QCOMPARE(f->fieldTexts(), shown);
        QCOMPARE(column(table, IndexTableModel::NameColumn), names);
        const QString problem =
                table->model()->index(0, IndexTableModel::ProblemColumn).data().toString();
        QCOMPARE(problem.contains(u"it names a folder, not a file"_s), codePage == 1252);
        // In Windows-1252 the first name is refused and makes no folder: the tree as shown.
        const QModelIndex below = folders->indexBelow(folders->model()->index(0, 0));
        QCOMPARE(below.data().toString(), codePage == 932 ? u"テスト"_s : QString());
    }
}

// Names decoded again change the field only where it shows the entry's name as it was.
void tst_NamesAs::aNameTypedIntoTheFieldStays()
{
    openArchive();
    chooseNamesAs(1252);
    f->clickRow(2);
    f->detailFields[FileNameField]->setFieldText(u"\\mine.txt"_s);
    chooseNamesAs(932);
    QCOMPARE(f->detailFields[FileNameField]->fieldText(), u"\\mine.txt"_s);
    QCOMPARE(f->rowTexts(), ShiftJisNames);
}

// Find looks at the names as they are shown, also where they change under a text already typed.
void tst_NamesAs::findFindsTheNamesAsShown()
{
    openArchive();
    chooseNamesAs(932);
    f->window->findChild<QAction *>(u"findAction"_s)->trigger();
    auto *field = f->window->findChild<QLineEdit *>(u"findField"_s);
    const auto *count = f->window->findChild<QLabel *>(u"findCount"_s);
    QVERIFY(field && count);
    // Typed as an input method types it: QTest types ASCII alone.
    field->insert(u"日本"_s);
    QCOMPARE(f->rowTexts(), QStringList{u"\\日本語.txt"_s});
    chooseNamesAs(1252);
    QCOMPARE(f->rowTexts(), QStringList());
    QCOMPARE(count->text(), u"0 of 3 shown"_s);
    chooseNamesAs(932);
    QCOMPARE(f->rowTexts(), QStringList{u"\\日本語.txt"_s});
    QCOMPARE(count->text(), u"1 of 3 shown"_s);
}

void tst_NamesAs::extractAllWritesTheNamesAsShown()
{
    openArchive();
    chooseNamesAs(932);
    QVERIFY(f->run(f->extractAllAction));
    const std::vector<Failure> &failures = f->messages.failures;
    QVERIFY2(failures.empty(), qPrintable(failures.empty() ? QString() : failures.front().description));
    QCOMPARE(fileContents(f->path(u"テスト/ソ"_s)), "katakana");
    QCOMPARE(fileContents(f->path(u"readme.txt"_s)), "ascii");
    QCOMPARE(fileContents(f->path(u"日本語.txt"_s)), "kanji");
    QVERIFY(!QFileInfo::exists(f->path(u"ƒeƒXƒg"_s)));
}

void tst_NamesAs::theNextLoadKeepsTheChoice()
{
    chooseNamesAs(932);
    openArchive();
    QCOMPARE(f->rowTexts(), ShiftJisNames);
    chooseNamesAs(1252);
    f->open(f->path(u"game.arc"_s));
    QCOMPARE(f->rowTexts(), Windows1252Names);
}

QTEST_MAIN(tst_NamesAs)
#include "tst_namesas.moc"
