#include "window/choosearchive.h"
#include "window/choosefolder.h"
#include "window/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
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

private:
    QTemporaryDir m_dir;
};

namespace {

// Runs action on the next modal widget of type T once it shows, if it shows within 10 seconds;
// after that the watch ends, and the test's checks of what action saw fail.
template<typename T>
void whenShown(std::function<void(T *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QElapsedTimer since;
    since.start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, since, action] {
        auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!widget && !since.hasExpired(10000))
            return;
        timer->stop();
        timer->deleteLater();
        if (widget)
            action(widget);
    });
    timer->start();
}

} // namespace

void tst_Dialogs::initTestCase()
{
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
        const auto *types = shown->findChild<QComboBox *>(u"fileTypeCombo"_s);
        for (int i = 0; types && i < types->count(); ++i)
            filterChoices << types->itemText(i);

        auto *name = shown->findChild<QLineEdit *>(u"fileNameEdit"_s);
        whenShown<QMessageBox>([&](QMessageBox *warning) {
            missingRefused = shown->isVisible();
            warning->accept();
        });
        name->setText(u"missing.arc"_s);
        QTest::keyClick(name, Qt::Key_Return);

        name->setText(u"game.arc"_s);
        QTest::keyClick(name, Qt::Key_Return);
    });

    const std::optional<QString> chosen = chooseArchive(nullptr, m_dir.path(), QString());
    QCOMPARE(title, u"Veltrane ARC öffnen"_s);
    QCOMPARE(directory, QDir(m_dir.path()).absolutePath());
    QCOMPARE(filterChoices, (QStringList{u"Veltrane Archiv (*.arc)"_s, u"All files (*.*)"_s}));
    QVERIFY(selectedFilter.startsWith(u"Veltrane Archiv (*.arc)"_s));
    QVERIFY(missingRefused);
    QCOMPARE(chosen, QDir::toNativeSeparators(m_dir.filePath(u"game.arc"_s)));
}

void tst_Dialogs::openDialogCancelChoosesNothing()
{
    const QString preset = m_dir.filePath(u"game.arc"_s);
    QStringList presetSelection;
    whenShown<QFileDialog>([&](QFileDialog *shown) {
        presetSelection = shown->selectedFiles();
        shown->reject();
    });
    QCOMPARE(chooseArchive(nullptr, m_dir.path(), preset), std::nullopt);
    QCOMPARE(presetSelection, QStringList{preset});
}

void tst_Dialogs::folderDialogChoosesAFolder()
{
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
        name->setText(u"inner"_s);
        QTest::keyClick(name, Qt::Key_Return);
    });

    const std::optional<QString> chosen = chooseFolder(&window, m_dir.filePath(u"out"_s));
    QCOMPARE(title, u"Veltrane PC ARC Extractor"_s);
    QCOMPARE(directory, QDir(m_dir.filePath(u"out"_s)).absolutePath());
    QVERIFY(foldersOnly);
    QCOMPARE(chosen, QDir::toNativeSeparators(m_dir.filePath(u"out/inner"_s)));
}

void tst_Dialogs::folderDialogCancelChoosesNothing()
{
    whenShown<QFileDialog>([](QFileDialog *shown) { shown->reject(); });
    QCOMPARE(chooseFolder(nullptr, m_dir.path()), std::nullopt);
}

void tst_Dialogs::messageBoxesCarryTheWindowsCaption_data()
{
    QTest::addColumn<bool>("failure");  // else an information
    QTest::addColumn<QString>("text");  // shown
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("failure") << true << u"Error 32006\r\nThe name \"<b>x</b>\" is refused."_s
                             << QMessageBox::Critical;
    QTest::newRow("information") << false << u"2 entries were extracted to \"<b>x</b>\"."_s
                                 << QMessageBox::Information;
}

void tst_Dialogs::messageBoxesCarryTheWindowsCaption()
{
    QFETCH(bool, failure);
    QFETCH(QString, text);
    QFETCH(QMessageBox::Icon, icon);
    QWidget window;
    window.setWindowTitle(u"Veltrane PC ARC Extractor"_s);

    QString shownTitle, shownText;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        shownTitle = box->windowTitle();
        shownText = box->text();
        shownIcon = box->icon();
        buttons = box->standardButtons();
        format = box->textFormat();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    if (failure)
        WindowMessageBox().showFailure(&window, {32006, u"The name \"<b>x</b>\" is refused."_s});
    else
        WindowMessageBox().showInformation(&window, text);

    QCOMPARE(shownTitle, u"Veltrane PC ARC Extractor"_s);
    QCOMPARE(shownText, text);
    QCOMPARE(shownIcon, icon);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(format, Qt::PlainText);
}

QTEST_MAIN(tst_Dialogs)
#include "tst_dialogs.moc"
