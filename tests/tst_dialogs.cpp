/*
 * Opens the real file, folder and message dialogs and works them from timers. Each test first sets
 * a watch with whenShown() and then makes the call, which blocks in the dialog's own event loop;
 * there the timer fires, and the action notes what it sees and closes the dialog. The checks come
 * after the call has returned, since a failed QCOMPARE inside the action would leave only the
 * action. The order matters: a watch set after the call would never get to run while the dialog is
 * open.
 */
#include "window/choosearchive.h"
#include "window/choosefolder.h"
#include "window/messagebox.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

// The real dialogs behind the two seams, driven from timers while they run modally.
class tst_Dialogs final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openDialogChoosesAnExistingFile();
    void openDialogCancelChoosesNothing();
    void folderDialogChoosesAFolder();
    void folderDialogCancelChoosesNothing();
    void messageBoxesCarryTheWindowsCaption_data();
    void messageBoxesCarryTheWindowsCaption();
    void messageBoxesBreakPathsAfterSeparators_data();
    void messageBoxesBreakPathsAfterSeparators();
    void screenReadersReadThePlainMessage();

private:
    // One directory for the whole class, filled once in initTestCase() and removed when the test
    // object goes.
    QTemporaryDir m_dir;
};

namespace {

// Runs action on the next modal widget of type T once it shows, if it shows within 10 seconds;
// after that the watch ends, and the test's checks of what action saw fail.
template<typename T>
void whenShown(std::function<void(T *)> action)
{
    // On the heap, because this function returns long before the timer first fires.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QElapsedTimer since;
    since.start();
    // The timer, the clock and the action are captured by value, as this function's own variables
    // are gone by then. What the action itself refers to has to outlive the modal call, which the
    // locals of a test do.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, since, action] {
        // The topmost modal widget may be of another type, such as a file dialog while a message
        // box is awaited. The cast then gives null and the watch goes on.
        auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!widget && !since.hasExpired(10000))
            return;
        // Stopped before the action runs, as the action may open a further dialog whose event loop
        // would fire this timer again. Deletion is put off because the timer is still sending its
        // signal.
        timer->stop();
        timer->deleteLater();
        if (widget)
            action(widget);
    });
    timer->start();
}

// text as it reads on screen: without the marks that keep paths whole.
QString visibleText(QString text)
{
    // The word joiner and the zero-width space are dropped and the no-break space becomes a plain
    // one, so a name shown with U+00A0 compares equal to the same name with a space.
    return text.remove(QChar(0x2060)).remove(QChar(0x200B)).replace(QChar(0x00A0), u' ');
}

} // namespace

void tst_Dialogs::initTestCase()
{
    // The tests look up parts of the dialogs by object name, and those exist only in Qt's own
    // dialogs, not in the platform's.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    for (const QString &name : {u"game.arc"_s, u"notes.txt"_s}) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

void tst_Dialogs::openDialogChoosesAnExistingFile()
{
    QString title, directory, selectedFilter;
    QStringList filterChoices;
    bool missingRefused = false;
    whenShown<QFileDialog>([&](QFileDialog *shown) {
        title = shown->windowTitle();
        directory = shown->directory().absolutePath();
        selectedFilter = shown->selectedNameFilter();
        // If the combo box is not found the list stays empty, and the comparison after the call
        // fails instead of the loop crashing.
        const auto *types = shown->findChild<QComboBox *>(u"fileTypeCombo"_s);
        for (int i = 0; types && i < types->count(); ++i)
            filterChoices << types->itemText(i);

        auto *name = shown->findChild<QLineEdit *>(u"fileNameEdit"_s);
        // Set before Return is pressed: the warning about the missing file runs its own event loop
        // inside keyClick(), so nothing after that line runs until it is closed.
        whenShown<QMessageBox>([&](QMessageBox *warning) {
            // The file dialog has to be still open behind the warning, which shows that the
            // missing name was not accepted.
            missingRefused = shown->isVisible();
            warning->accept();
        });
        name->setText(u"missing.arc"_s);
        QTest::keyClick(name, Qt::Key_Return);

        // The same dialog takes a second name. This one exists, so Return closes it and lets
        // chooseArchive() return.
        name->setText(u"game.arc"_s);
        QTest::keyClick(name, Qt::Key_Return);
    });

    const std::optional<QString> chosen = chooseArchive(nullptr, m_dir.path(), QString());
    QCOMPARE(title, u"Veltrane ARC öffnen"_s);
    QCOMPARE(directory, QDir(m_dir.path()).absolutePath());
    QCOMPARE(filterChoices, (QStringList{u"Veltrane Archiv (*.arc)"_s, u"All files (*.*)"_s}));
    QVERIFY(selectedFilter.startsWith(u"Veltrane Archiv (*.arc)"_s));
    QVERIFY(missingRefused);
    // The answer uses the platform's separators: backslashes on Windows, the path unchanged
    // elsewhere.
    QCOMPARE(chosen, QDir::toNativeSeparators(m_dir.filePath(u"game.arc"_s)));
}

void tst_Dialogs::openDialogCancelChoosesNothing()
{
    QStringList presetSelection;
    whenShown<QFileDialog>([&](QFileDialog *shown) {
        // Read before the dialog is dismissed; it shows that the name passed to chooseArchive()
        // was selected beforehand. Cancelling must still give nothing and not that name.
        presetSelection = shown->selectedFiles();
        shown->reject();
    });
    QCOMPARE(chooseArchive(nullptr, m_dir.path(), u"game.arc"_s), std::nullopt);
    QCOMPARE(presetSelection, QStringList{m_dir.filePath(u"game.arc"_s)});
}

void tst_Dialogs::folderDialogChoosesAFolder()
{
    // Both folders have to exist: the dialog opens in the outer one and the inner one is typed
    // into it.
    QVERIFY(QDir(m_dir.path()).mkpath(u"out/inner"_s));
    QWidget window;
    window.setWindowTitle(u"Veltrane PC ARC Extractor"_s);
    QString title, directory;
    bool foldersOnly = false;
    whenShown<QFileDialog>([&](QFileDialog *shown) {
        title = shown->windowTitle();
        directory = shown->directory().absolutePath();
        foldersOnly = shown->fileMode() == QFileDialog::Directory
                && shown->testOption(QFileDialog::ShowDirsOnly);
        auto *name = shown->findChild<QLineEdit *>(u"fileNameEdit"_s);
        // A relative name, taken from the directory the dialog opened in, so the result is
        // out/inner.
        name->setText(u"inner"_s);
        QTest::keyClick(name, Qt::Key_Return);
    });

    const std::optional<QString> chosen =
            chooseFolder(&window, u"Extract \\maps\\level1.map to"_s, m_dir.filePath(u"out"_s));
    QCOMPARE(title, u"Extract \\maps\\level1.map to"_s);
    QCOMPARE(directory, QDir(m_dir.filePath(u"out"_s)).absolutePath());
    QVERIFY(foldersOnly);
    QCOMPARE(chosen, QDir::toNativeSeparators(m_dir.filePath(u"out/inner"_s)));
}

void tst_Dialogs::folderDialogCancelChoosesNothing()
{
    whenShown<QFileDialog>([](QFileDialog *shown) { shown->reject(); });
    QCOMPARE(chooseFolder(nullptr, u"Extract all 3 entries to"_s, m_dir.path()), std::nullopt);
}

void tst_Dialogs::messageBoxesCarryTheWindowsCaption_data()
{
    QTest::addColumn<bool>("failure");   // else an information
    QTest::addColumn<QString>("text");   // shown
    QTest::addColumn<QString>("details");
    QTest::addColumn<QMessageBox::Icon>("icon");
    // Angle brackets in the text would vanish or turn bold if the box took it for markup.
    QTest::newRow("failure") << true << u"Error 32006\r\nThe name \"<b>x</b>\" is refused."_s
                             << QString() << QMessageBox::Critical;
    QTest::newRow("failure with details")
            << true << u"Error 32008\r\n2 of 2 entries could not be extracted:"_s
            << u"\\a: error 28, The disk is full.\n\\b: error 28, The disk is full."_s
            << QMessageBox::Critical;
    QTest::newRow("information") << false << u"2 entries were extracted to \"<b>x</b>\"."_s
                                 << QString() << QMessageBox::Information;
}

// The box shows the text as it is, never as markup; Ctrl+C copies it and the details.
void tst_Dialogs::messageBoxesCarryTheWindowsCaption()
{
    QFETCH(bool, failure);
    QFETCH(QString, text);
    QFETCH(QString, details);
    QFETCH(QMessageBox::Icon, icon);
    QWidget window;
    window.setWindowTitle(u"Veltrane PC ARC Extractor"_s);

    QString shownTitle, shownText, shownDetails, copied;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        shownTitle = box->windowTitle();
        shownText = visibleText(box->text());
        shownDetails = box->detailedText();
        shownIcon = box->icon();
        buttons = box->standardButtons();
        format = box->textFormat();
        // Clears what an earlier row copied, so that only this box's own copy can satisfy the last
        // check.
        QGuiApplication::clipboard()->clear();
        QTest::keySequence(box, QKeySequence::Copy);
        copied = QGuiApplication::clipboard()->text();
        // Closes the box and so lets the show call below return. Everything about the box has to
        // be read before this.
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    // The part after the first line break: "Error 32006\r\nThe name ..." gives "The name ...". The
    // box has to put the line with the number in front itself, as the whole text is what is
    // compared. An information has no break, and its description is not used.
    const QString description = text.section(u"\r\n"_s, 1);
    if (!failure)
        WindowMessageBox().showInformation(&window, text);
    else if (details.isEmpty())
        WindowMessageBox().showFailure(&window, {32006, description});
    else
        WindowMessageBox().showFailureWithDetails(&window, {32008, description}, details);

    QCOMPARE(shownTitle, u"Veltrane PC ARC Extractor"_s);
    QCOMPARE(shownText, text);
    QCOMPARE(shownDetails, details);
    QCOMPARE(shownIcon, icon);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(format, Qt::PlainText);
    // Details follow the text after an empty line; without any, nothing is added.
    QCOMPARE(copied, details.isEmpty() ? text : text + u"\n\n"_s + details);
}

void tst_Dialogs::messageBoxesBreakPathsAfterSeparators_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("Linux, hyphens in names")
            << u"/home/modder/modding-workspace/veltrane-unpacked-2024/original-game-data/"
               u"textures-hd/ui-elements/button_default-pressed.tga"_s;
    QTest::newRow("Windows, spaces and hyphens in names")
            << u"C:\\Users\\Modder\\Documents\\Veltrane Mods\\veltrane-unpacked-2024\\"
               u"original game data\\textures-hd\\ui-elements\\button_default-pressed.tga"_s;
    // These names have no spaces, and a line may normally break between almost any two of their
    // characters.
    QTest::newRow("Japanese names")
            << u"C:\\ゲーム\\ヴェルトレーン\\展開したデータ\\テクスチャ\\ユーザーインターフェース\\"
               u"ボタン\\押された状態のボタン画像.tga"_s;
}

// A path too long for one line breaks only after a separator: Qt's own line breaking would
// break it at a hyphen, a space or between two ideographs, in the middle of a name.
void tst_Dialogs::messageBoxesBreakPathsAfterSeparators()
{
    QFETCH(QString, path);
    QWidget window;
    const QString text = u"A file is in the way of the folder \""_s + path
            + u"\": no folder can be made where a file of that name is."_s;
    QString shownPath;
    QStringList brokenAfter;  // the path up to each line break within it
    whenShown<QMessageBox>([&](QMessageBox *box) {
        // The name Qt gives the label that holds a message box's text.
        const auto *label = box->findChild<QLabel *>(u"qt_msgbox_label"_s);
        if (!label)
            return;
        const QString shown = label->text();
        // The path is the only thing in quotes, so it lies between the first two; the 1 steps past
        // the opening one.
        const qsizetype pathStart = shown.indexOf(u'"') + 1;
        const qsizetype pathEnd = shown.indexOf(u'"', pathStart);
        shownPath = visibleText(shown.mid(pathStart, pathEnd - pathStart));
        // A text layout starts a new line at a line separator, not at CR LF. Two characters are
        // replaced by two, so a position in the layout is the same position in shown.
        QTextLayout layout(QString(shown).replace(u"\r\n"_s, QString(QChar::LineSeparator) + u' '),
                           label->font());
        QTextOption option;
        // The layout repeats the label's wrapping with the same font and width, which makes the
        // places of the breaks available to the test.
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width comes first: how many characters a line takes is known only once it is
            // set.
            line.setLineWidth(label->contentsRect().width());
            const qsizetype end = line.textStart() + line.textLength();
            // Only breaks strictly inside the path count; those in the sentence around it may fall
            // anywhere. What is kept is the path up to the break, such as "/home/modder/", whose
            // last character is then checked.
            if (end > pathStart && end < pathEnd)
                brokenAfter << visibleText(shown.mid(pathStart, end - pathStart));
        }
        layout.endLayout();
        box->accept();
    });
    WindowMessageBox().showFailure(&window, {20, text});

    QCOMPARE(shownPath, path);
    // With no break inside the path the loop below would pass without checking anything.
    QVERIFY2(!brokenAfter.isEmpty(), "the path fits on one line: the test shows nothing");
    for (const QString &before : std::as_const(brokenAfter))
        QVERIFY2(before.endsWith(u'\\') || before.endsWith(u'/'), qPrintable(before));
}

// The marks that keep a path whole on screen are not read out: every text the box and its
// parts give a screen reader is free of them, and the message is there as it stands.
void tst_Dialogs::screenReadersReadThePlainMessage()
{
    QWidget window;
    const QString path = u"C:\\Users\\Modder\\Veltrane Mods\\original game data\\textures-hd\\"_s
                         u"ui-elements\\button_default-pressed.tga"_s;
    const Failure failure{20, u"A file is in the way of the folder \""_s + path + u"\"."_s};
    QStringList read;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        // Walks the tree of accessible parts from the box downwards, each part adding its children
        // to the end of the queue, so the label and the buttons are reached as well as the box.
        QList<QAccessibleInterface *> pending{QAccessible::queryAccessibleInterface(box)};
        while (!pending.isEmpty()) {
            QAccessibleInterface *part = pending.takeFirst();
            // An interface may be null, for the box as well as for a child, and is passed over.
            if (!part)
                continue;
            for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description,
                                                 QAccessible::Value, QAccessible::Help})
                read << part->text(kind);
            // A part can offer its text through this interface as well as through its name, so
            // both have to be free of the marks.
            if (QAccessibleTextInterface *text = part->textInterface())
                read << text->text(0, text->characterCount());
            for (int i = 0; i < part->childCount(); ++i)
                pending << part->child(i);
        }
        box->accept();
    });
    WindowMessageBox().showFailure(&window, failure);

    // An empty list would pass the loop below, so finding nothing to read counts as a failure.
    QVERIFY(!read.isEmpty());
    for (const QString &text : std::as_const(read)) {
        for (const QChar mark : {QChar(0x200B), QChar(0x2060), QChar(0x00A0)})
            QVERIFY2(!text.contains(mark), qPrintable(text));
    }
    // Looks for an entry equal to the whole message. Text that merely contained it, or lost a
    // space along with the marks, would not do.
    QVERIFY2(read.contains(failureMessage(failure)), qPrintable(read.join(u'|')));
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
