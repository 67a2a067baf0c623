#include "arcwriter.h"
#include "core/extract/extractionreport.h"
#include "messages.h"
#include "ondisk.h"
#include "windowfixture.h"
#include "window/preview/previewwindow.h"

#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QProgressDialog>
#include <QUrl>

using namespace Qt::StringLiterals;

// Long work in the window: "Extract all", "Extract to…" and "Extract all to…", the copy on its
// own thread with its progress dialog and Cancel, the actions held back while it runs, the
// messages at its end, and archives dropped on the window or named on the command line.
class tst_WindowExtract final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void extractAllWritesEveryRowAndLeavesTheWindowAlone();
    void extractAllReportsFailuresOnceAtTheEnd();
    void cancelStopsExtractAllAtOnce();
    void nothingElseStartsWhileACopyRuns();
    void longExtractShowsProgressInKiBAndCancels();
    void closeRequestStopsTheCopy();
    void noProgressOutlivesTheCopy_data();
    void noProgressOutlivesTheCopy();

    void extractToWritesBelowTheChosenFolder_data();
    void extractToWritesBelowTheChosenFolder();
    void linkBelowTheChosenFolderIsRefused_data();
    void linkBelowTheChosenFolderIsRefused();
    void cancelledFolderDialogDoesNothing_data();
    void cancelledFolderDialogDoesNothing();
    void folderDialogStartsInTheLastChosenFolder();
    void extractToAsksBeforeWritingAmongSettings_data();
    void extractToAsksBeforeWritingAmongSettings();
    void extractToIsEnabledWithExtract();

    void dropOfOneFileOpensIt();
    void refusedDrops_data();
    void refusedDrops();
    void argumentOpensTheArchive();
    void argumentsThatOpenNothing_data();
    void argumentsThatOpenNothing();

private:
    void openArchive(const ArcWriter &writer);
    QProgressDialog *progressDialog() const;
    // How many of part0.bin to part<count - 1>.bin (3 MiB of the letter 'a' + i each) are there,
    // all whole; -1 when one is there but not whole, or anything but them, the archive and held
    // (the part a copy was held in) is there.
    int wholeParts(int count, const QString &held) const;
    void cancelProgress() const;
    // Whether any progress dialog is on screen, the window's or another.
    static bool progressVisible();
    bool sendDrag(const QList<QUrl> &urls, QEvent::Type type);
    QByteArray contents(const QString &relative) const;

    std::unique_ptr<WindowFixture> f;
};

void tst_WindowExtract::init()
{
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->complete());
    f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
}

void tst_WindowExtract::cleanup()
{
    f.reset();
}

void tst_WindowExtract::openArchive(const ArcWriter &writer)
{
    QVERIFY(writer.writeTo(f->path(u"game.arc"_s)));
    f->open(f->path(u"game.arc"_s));
    QVERIFY(f->messages.failures.empty());
}

int tst_WindowExtract::wholeParts(int count, const QString &held) const
{
    int whole = 0;
    for (const QString &name : dirListing(f->dir.path())) {
        if (name == u"game.arc"_s || name == held)
            continue;
        bool numbered = false;
        const int i = QStringView(name).sliced(4).chopped(4).toInt(&numbered);
        if (!name.startsWith(u"part"_s) || !name.endsWith(u".bin"_s) || !numbered || i >= count
            || contents(name) != QByteArray(3 << 20, char('a' + i)))
            return -1;
        ++whole;
    }
    return whole;
}

QProgressDialog *tst_WindowExtract::progressDialog() const
{
    return f->window->findChild<QProgressDialog *>();
}

void tst_WindowExtract::cancelProgress() const
{
    QProgressDialog *dialog = progressDialog();
    QVERIFY(dialog);
    auto *cancel = dialog->findChild<QPushButton *>();
    QVERIFY(cancel);
    cancel->click();
}

bool tst_WindowExtract::progressVisible()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *window) {
        return qobject_cast<const QProgressDialog *>(window) && window->isVisible();
    });
}

QByteArray tst_WindowExtract::contents(const QString &relative) const
{
    return fileContents(f->path(relative));
}

// Sends a drag of urls onto the window as a drag-enter or a drop; true when it is accepted.
bool tst_WindowExtract::sendDrag(const QList<QUrl> &urls, QEvent::Type type)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = f->entryList->geometry().center();
    if (type == QEvent::DragEnter) {
        QDragEnterEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f->window.get(), &event);
        return event.isAccepted();
    }
    QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f->window.get(), &event);
    return event.isAccepted();
}

void tst_WindowExtract::extractAllWritesEveryRowAndLeavesTheWindowAlone()
{
    openArchive(ArcWriter()
                        .entry("readme.txt", "hello")
                        .entry("maps\\forest\\deep\\level.map", QByteArray(70000, 'm'))
                        .entry("silence.wav", QByteArray()));
    f->clickRow(1);
    const QStringList fields = f->fieldTexts();

    QVERIFY(f->run(f->extractAllAction));
    QVERIFY(f->messages.failures.empty());
    QCOMPARE(f->messages.informations, QStringList{extractedText(3, f->dir.path())});
    QCOMPARE(dirListing(f->dir.path()),
             (QStringList{u"game.arc"_s, u"maps/"_s, u"maps/forest/"_s, u"maps/forest/deep/"_s,
                          u"maps/forest/deep/level.map"_s, u"readme.txt"_s, u"silence.wav"_s}));
    QCOMPARE(contents(u"maps/forest/deep/level.map"_s), QByteArray(70000, 'm'));
    QCOMPARE(contents(u"silence.wav"_s), QByteArray());
    QCOMPARE(f->fieldTexts(), fields);
    QCOMPARE(f->entryList->selectedRow(), 1);
    QVERIFY(f->extractAction->isEnabled() && f->extractAllAction->isEnabled() && f->openButton->isEnabled());
    QVERIFY(!progressDialog());
}

void tst_WindowExtract::extractAllReportsFailuresOnceAtTheEnd()
{
    openArchive(ArcWriter()
                        .entry("good1.txt", "1")
                        .entry("..\\bad.txt", "2")
                        .record({"past.bin", 0, 50, 0, 0, 1 << 20})
                        .entry("good2.txt", "3"));
    QVERIFY(f->run(f->extractAllAction));
    QCOMPARE(f->messages.failures.size(), 1u);
    QCOMPARE(f->messages.failures[0].number, int(EntriesNotExtracted));
    const QStringList lines = f->messages.failures[0].description.split(u"\r\n"_s);
    QCOMPARE(lines.first(), u"2 of 4 entries could not be extracted:"_s);
    QCOMPARE(lines.last(), extractedText(2, f->dir.path()));
    QVERIFY(f->messages.informations.isEmpty());
    QCOMPARE(dirListing(f->dir.path()), (QStringList{u"game.arc"_s, u"good1.txt"_s, u"good2.txt"_s}));
}

void tst_WindowExtract::cancelStopsExtractAllAtOnce()
{
    ArcWriter writer;
    for (int i = 0; i < 5; ++i)
        writer.entry("part" + QByteArray::number(i) + ".bin", QByteArray(3 << 20, char('a' + i)));
    openArchive(writer);
    f->copy.holdAt(2, 1);
    f->extractAllAction->trigger();
    QTRY_VERIFY(f->copy.holding());
    QTRY_VERIFY(progressDialog() && progressDialog()->isVisible());
    cancelProgress();
    QVERIFY(f->copyEnded());

    // Other entries are copied beside the one held: they are whole or not there at all.
    QVERIFY(f->messages.failures.empty());
    const int written = wholeParts(5, u"part2.bin"_s);
    QVERIFY(written >= 0);
    QCOMPARE(f->messages.informations, QStringList{cancelledText(written, 5, f->dir.path())});
    QVERIFY(!QFile::exists(f->path(u"part2.bin"_s)));
    QVERIFY(f->openButton->isEnabled() && f->extractAllAction->isEnabled());
    QVERIFY(!progressDialog());
}

void tst_WindowExtract::nothingElseStartsWhileACopyRuns()
{
    openArchive(ArcWriter().entry("one.bin", QByteArray(3 << 20, '1')).entry("two.bin", "2"));
    QVERIFY(ArcWriter().entry("other.txt", "other").writeTo(f->path(u"other.arc"_s)));
    f->clickRow(0);
    f->copy.holdAt(0, 1);
    f->extractAllAction->trigger();
    QTRY_VERIFY(f->copy.holding());

    QVERIFY(!f->openButton->isEnabled());
    const QList<QAction *> items = {f->extractAction, f->extractAllAction, f->extractToAction,
                                    f->extractAllToAction, f->previewAction};
    for (QAction *action : items) {
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        action->trigger();
    }
    QTest::keyClick(f->entryList, Qt::Key_Return);
    QVERIFY(!f->window->findChild<PreviewWindow *>());
    QVERIFY(!f->window->acceptDrops());
    QVERIFY(!sendDrag({QUrl::fromLocalFile(f->path(u"other.arc"_s))}, QEvent::DragEnter));
    QVERIFY(!sendDrag({QUrl::fromLocalFile(f->path(u"other.arc"_s))}, QEvent::Drop));
    // The window goes on answering: a click shows another entry, which the copy does not see.
    f->clickRow(1);
    QCOMPARE(f->fieldTexts()[0], u"\\two.bin"_s);
    f->copy.release();
    QVERIFY(f->copyEnded());

    QCOMPARE(f->dialog.shown.size(), 1u);
    QVERIFY(f->folders.startedIn.isEmpty());
    QVERIFY(f->messages.failures.empty());
    QCOMPARE(f->messages.informations.size(), 1);
    QCOMPARE(f->rowTexts(), (QStringList{u"\\one.bin"_s, u"\\two.bin"_s}));
    QCOMPARE(dirListing(f->dir.path()),
             (QStringList{u"game.arc"_s, u"one.bin"_s, u"other.arc"_s, u"two.bin"_s}));
    QCOMPARE(contents(u"one.bin"_s), QByteArray(3 << 20, '1'));
    for (QAction *action : items)
        QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    QVERIFY(f->openButton->isEnabled() && f->window->acceptDrops());
}

void tst_WindowExtract::longExtractShowsProgressInKiBAndCancels()
{
    constexpr qint64 Size = 24 << 20;
    openArchive(ArcWriter().entry("big.bin", QByteArray(Size, 'b')));
    QVERIFY(QFile(f->path(u"big.bin"_s)).open(QIODevice::WriteOnly));  // an empty former file
    f->clickRow(0);
    f->copy.holdAt(0, 1);
    f->extractAction->trigger();
    QTRY_VERIFY(f->copy.holding());

    QTRY_VERIFY(progressDialog() && progressDialog()->isVisible()
                && progressDialog()->maximum() == int(Size / 1024));
    // A report from before the hold may have set the maximum: the held position comes next.
    QTRY_COMPARE(progressDialog()->value(), int(f->copy.held()->copied / 1024));
    QCOMPARE(progressDialog()->labelText(), u"Extracting \\big.bin"_s);
    QCOMPARE(progressDialog()->windowTitle(), f->window->windowTitle());
    cancelProgress();
    QVERIFY(f->copyEnded());

    QVERIFY(f->messages.failures.empty());
    QCOMPARE(contents(u"big.bin"_s), QByteArray());
    QCOMPARE(dirListing(f->dir.path()), (QStringList{u"big.bin"_s, u"game.arc"_s}));
    QVERIFY(!progressDialog());
}

// Closed by the window system (the title bar's close button) while a copy is held up in the
// middle of an entry, the window stops the copy and waits for it: the entry is not written,
// and nothing reports afterwards. The request reaches the window only while no modal dialog
// blocks it: Qt drops it before any event for a blocked window.
void tst_WindowExtract::closeRequestStopsTheCopy()
{
    ArcWriter writer;
    for (int i = 0; i < 3; ++i)
        writer.entry("part" + QByteArray::number(i) + ".bin", QByteArray(3 << 20, char('a' + i)));
    openArchive(writer);
    QVERIFY(QFile(f->path(u"part1.bin"_s)).open(QIODevice::WriteOnly));  // an empty former file
    f->copy.holdAt(1, 1);
    f->extractAllAction->trigger();
    QTRY_VERIFY(f->copy.holding());
    QTRY_VERIFY(progressDialog() && progressDialog()->isVisible());

    QVERIFY(!QGuiApplication::modalWindow());
    QCloseEvent request;
    QCoreApplication::sendEvent(f->window->windowHandle(), &request);
    QVERIFY(request.isAccepted());
    QVERIFY(!f->window->isVisible());
    QVERIFY(!f->copy.holding());
    QVERIFY(!progressDialog());
    QCoreApplication::processEvents();
    QVERIFY(f->messages.failures.empty());
    QVERIFY(f->messages.informations.isEmpty());
    QVERIFY(wholeParts(3, u"part1.bin"_s) >= 0);
    QCOMPARE(contents(u"part1.bin"_s), QByteArray());
    f.reset();
}

void tst_WindowExtract::noProgressOutlivesTheCopy_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<bool>("all");     // "Extract all", else "Extract" of the first row
    QTest::addColumn<int>("error");    // of the message; 0: the information of "Extract all"
    const QByteArray past = ArcWriter().record({"past.bin", 0, 1 << 20, 0, 0, 1 << 20}).bytes();
    const QByteArray good = ArcWriter().entry("good.bin", QByteArray(3 << 20, 'g')).bytes();
    QTest::newRow("Extract of a range past the end") << past << false << int(RangePastEnd);
    QTest::newRow("Extract all of a range past the end") << past << true << int(EntriesNotExtracted);
    QTest::newRow("Extract all that writes every entry") << good << true << 0;
}

// The copy's progress dialog shows at once here, and is gone before any message shows: none
// is there or shows up while the message stays open, nor after it has closed.
void tst_WindowExtract::noProgressOutlivesTheCopy()
{
    QFETCH(QByteArray, archive);
    QFETCH(bool, all);
    QFETCH(int, error);
    QFile file(f->path(u"game.arc"_s));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(archive) == archive.size());
    file.close();
    f->open(f->path(u"game.arc"_s));
    QVERIFY(f->messages.failures.empty());
    f->clickRow(0);

    int messages = 0;
    bool progressWhileShown = false;
    f->messages.whileShown = [&] {
        ++messages;
        // The message stays open past the dialog's delay.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            progressWhileShown = progressWhileShown || progressDialog() || progressVisible();
        }
    };
    QVERIFY(f->run(all ? f->extractAllAction : f->extractAction));
    QCOMPARE(messages, 1);
    QVERIFY(!progressWhileShown);
    if (error) {
        QCOMPARE(f->messages.failures.size(), 1u);
        QCOMPARE(f->messages.failures[0].number, error);
    } else {
        QCOMPARE(f->messages.informations.size(), 1);
    }
    QCoreApplication::processEvents();
    QVERIFY(!progressDialog());
    QVERIFY(!progressVisible());
}

void tst_WindowExtract::extractToWritesBelowTheChosenFolder_data()
{
    QTest::addColumn<bool>("all");  // "Extract all to…", else "Extract to…" of the second row
    QTest::newRow("Extract to…") << false;
    QTest::newRow("Extract all to…") << true;
}

// The chosen folder takes the program folder's place: the entry's folders are made below it,
// its bytes are those Extract writes, and nothing appears in the program folder.
void tst_WindowExtract::extractToWritesBelowTheChosenFolder()
{
    QFETCH(bool, all);
    const QByteArray deep = QByteArray(3 << 20, 'd') + "tail";
    openArchive(ArcWriter().entry("top.txt", "top").entry("a\\b\\deep.bin", deep));
    f->clickRow(1);
    QTemporaryDir chosen;
    f->folders.choose(chosen.path());

    QVERIFY(f->run(all ? f->extractAllToAction : f->extractToAction));
    QVERIFY(f->messages.failures.empty());
    QCOMPARE(f->folders.startedIn, QStringList{f->dir.path()});
    // The dialog says what goes there.
    QCOMPARE(f->folders.titles, QStringList{all ? u"Extract all 2 entries to"_s
                                                : u"Extract \\a\\b\\deep.bin to"_s});
    QCOMPARE(dirListing(f->dir.path()), QStringList{u"game.arc"_s});
    if (all) {
        QCOMPARE(f->messages.informations, QStringList{extractedText(2, chosen.path())});
        QCOMPARE(dirListing(chosen.path()),
                 (QStringList{u"a/"_s, u"a/b/"_s, u"a/b/deep.bin"_s, u"top.txt"_s}));
        QCOMPARE(fileContents(chosen.filePath(u"top.txt"_s)), QByteArray("top"));
    } else {
        QVERIFY(f->messages.informations.isEmpty());
        QCOMPARE(dirListing(chosen.path()), (QStringList{u"a/"_s, u"a/b/"_s, u"a/b/deep.bin"_s}));
    }
    QCOMPARE(fileContents(chosen.filePath(u"a/b/deep.bin"_s)), deep);

    // Extract writes the same bytes below the program folder.
    QVERIFY(f->run(f->extractAction));
    QCOMPARE(contents(u"a/b/deep.bin"_s), deep);
}

void tst_WindowExtract::linkBelowTheChosenFolderIsRefused_data()
{
    extractToWritesBelowTheChosenFolder_data();
}

// As below the program folder: a name that runs through a link is refused, and nothing is
// written where the link leads.
void tst_WindowExtract::linkBelowTheChosenFolderIsRefused()
{
    QFETCH(bool, all);
#ifdef Q_OS_WIN
    QSKIP("Symbolic links are not made by this test on Windows");
#endif
    QTemporaryDir chosen, outside;
    QVERIFY(QFile::link(outside.path(), chosen.filePath(u"dir"_s)));
    openArchive(ArcWriter().entry("dir\\x.bin", "x"));
    f->clickRow(0);
    f->folders.choose(chosen.path());

    QVERIFY(f->run(all ? f->extractAllToAction : f->extractToAction));
    QCOMPARE(f->messages.failures.size(), 1u);
    const Failure &failure = f->messages.failures[0];
    QCOMPARE(failure.number, all ? int(EntriesNotExtracted) : int(LinkRefused));
    QVERIFY2(failure.description.contains(Says::IsALink), qPrintable(failure.description));
    QCOMPARE(dirListing(outside.path()), QStringList());
    QCOMPARE(dirListing(f->dir.path()), QStringList{u"game.arc"_s});
}

void tst_WindowExtract::cancelledFolderDialogDoesNothing_data()
{
    extractToWritesBelowTheChosenFolder_data();
}

void tst_WindowExtract::cancelledFolderDialogDoesNothing()
{
    QFETCH(bool, all);
    openArchive(ArcWriter().entry("top.txt", "top"));
    f->clickRow(0);
    f->folders.cancel();
    QVERIFY(f->run(all ? f->extractAllToAction : f->extractToAction));
    QCOMPARE(f->folders.startedIn.size(), 1);
    QVERIFY(f->messages.failures.empty());
    QVERIFY(f->messages.informations.isEmpty());
    QVERIFY(!progressDialog());
    QCOMPARE(dirListing(f->dir.path()), QStringList{u"game.arc"_s});
}

// For as long as the window lives, the dialog starts in the folder chosen last; a cancel
// keeps it.
void tst_WindowExtract::folderDialogStartsInTheLastChosenFolder()
{
    openArchive(ArcWriter().entry("top.txt", "top"));
    f->clickRow(0);
    QTemporaryDir first, second;
    f->folders.choose(first.path());
    f->folders.cancel();
    f->folders.choose(second.path());
    QVERIFY(f->run(f->extractToAction));
    QVERIFY(f->run(f->extractAllToAction));
    QVERIFY(f->run(f->extractToAction));
    QVERIFY(f->run(f->extractAllToAction));
    QCOMPARE(f->folders.startedIn,
             (QStringList{f->dir.path(), first.path(), first.path(), second.path()}));
    QCOMPARE(fileContents(first.filePath(u"top.txt"_s)), QByteArray("top"));
    QCOMPARE(fileContents(second.filePath(u"top.txt"_s)), QByteArray("top"));
}

void tst_WindowExtract::extractToAsksBeforeWritingAmongSettings_data()
{
    QTest::addColumn<bool>("all");  // "Extract all to…", else "Extract to…" of the first row
    QTest::addColumn<QString>("chosen");  // below the fixture's folder
    QTest::addColumn<bool>("anyway");     // the answer
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("written");
    const QString home = u"home"_s;
    QTest::newRow("Extract to… into a settings folder, cancelled")
            << false << u"home/.config/game"_s << false
            << u"\\.bashrc would go where programs take their settings from when they start "
               u"(into \"%1\"), and could change what they do. Extract it anyway?"_s
            << QStringList();
    QTest::newRow("Extract all to… into the home folder, cancelled")
            << true << home << false
            << u"2 entries would go where programs take their settings from when they start "
               u"(into \"%1\"), and could change what they do: \\.bashrc, "
               u"\\.config\\autostart\\run.desktop. Extract them anyway?"_s
            << QStringList();
    QTest::newRow("Extract all to… into the home folder, anyway")
            << true << home << true << QString()
            << QStringList{u".bashrc"_s, u".config/"_s, u".config/autostart/"_s,
                           u".config/autostart/run.desktop"_s, u"notes.txt"_s};
}

// Into a folder that programs take their settings from, the entries that would go there are
// listed, and nothing is written unless the user says so.
void tst_WindowExtract::extractToAsksBeforeWritingAmongSettings()
{
    QFETCH(bool, all);
    QFETCH(QString, chosen);
    QFETCH(bool, anyway);
    QFETCH(QString, question);
    QFETCH(QStringList, written);
    openArchive(ArcWriter()
                        .entry(".bashrc", "rc")
                        .entry("notes.txt", "notes")
                        .entry(".config\\autostart\\run.desktop", "run"));
    f->clickRow(0);
    const QString folder = f->path(chosen);
    QVERIFY(QDir().mkpath(folder));
    f->folders.choose(folder);
    f->messages.extractAnyway = anyway;

    QVERIFY(f->run(all ? f->extractAllToAction : f->extractToAction));
    QCOMPARE(f->messages.questions.size(), 1);
    if (!question.isEmpty()) {
        QCOMPARE(f->messages.questions.front(), question.arg(QDir::toNativeSeparators(folder)));
        QVERIFY(f->messages.informations.isEmpty());
    }
    QCOMPARE(f->messages.questionDetails.front(),
             all ? u"\\.bashrc\n\\.config\\autostart\\run.desktop"_s : u"\\.bashrc"_s);
    QVERIFY(f->messages.failures.empty());
    QCOMPARE(dirListing(folder), written);
}

void tst_WindowExtract::extractToIsEnabledWithExtract()
{
    const auto enabled = [this] {
        return QList<bool>{f->extractAction->isEnabled(), f->extractAllAction->isEnabled(),
                           f->extractToAction->isEnabled(), f->extractAllToAction->isEnabled()};
    };
    QCOMPARE(enabled(), QList<bool>(4, false));
    f->open();  // cancelled: enabled all the same
    QCOMPARE(enabled(), QList<bool>(4, true));

    openArchive(ArcWriter().entry("one.bin", QByteArray(3 << 20, '1')));
    f->clickRow(0);
    QTemporaryDir chosen;
    f->folders.choose(chosen.path());
    f->copy.holdAt(0, 1);
    f->extractToAction->trigger();
    QTRY_VERIFY(f->copy.holding());
    QCOMPARE(enabled(), QList<bool>(4, false));
    f->copy.release();
    QVERIFY(f->copyEnded());
    QCOMPARE(enabled(), QList<bool>(4, true));
    QCOMPARE(fileContents(chosen.filePath(u"one.bin"_s)), QByteArray(3 << 20, '1'));
}

void tst_WindowExtract::dropOfOneFileOpensIt()
{
    QVERIFY(ArcWriter().entry("a.txt", "a").entry("b.txt", "b").writeTo(f->path(u"dropped.arc"_s)));
    const QList<QUrl> urls = {QUrl::fromLocalFile(f->path(u"dropped.arc"_s))};
    QVERIFY(sendDrag(urls, QEvent::DragEnter));
    QVERIFY(sendDrag(urls, QEvent::Drop));
    QCOMPARE(f->rowTexts(), (QStringList{u"\\a.txt"_s, u"\\b.txt"_s}));
    QCOMPARE(f->fileCount->text(), u"2"_s);
    QVERIFY(f->extractAction->isEnabled() && f->extractAllAction->isEnabled());

    f->open();
    QCOMPARE(f->dialog.shown.back().presetPath(), QDir::toNativeSeparators(f->path(u"dropped.arc"_s)));
}

void tst_WindowExtract::refusedDrops_data()
{
    QTest::addColumn<QStringList>("urls");  // names in the test folder, or whole URLs
    QTest::newRow("two files") << QStringList{u"one.arc"_s, u"two.arc"_s};
    QTest::newRow("a folder") << QStringList{u"folder"_s};
    QTest::newRow("a missing file") << QStringList{u"missing.arc"_s};
    QTest::newRow("not a local file") << QStringList{u"https://example.com/game.arc"_s};
    QTest::newRow("nothing") << QStringList();
}

void tst_WindowExtract::refusedDrops()
{
    QFETCH(QStringList, urls);
    openArchive(ArcWriter().entry("kept.txt", "kept"));
    QVERIFY(ArcWriter().entry("one", "1").writeTo(f->path(u"one.arc"_s)));
    QVERIFY(ArcWriter().entry("two", "2").writeTo(f->path(u"two.arc"_s)));
    QVERIFY(QDir(f->dir.path()).mkdir(u"folder"_s));

    QList<QUrl> dragged;
    for (const QString &url : urls)
        dragged << (url.contains(u':') ? QUrl(url) : QUrl::fromLocalFile(f->path(url)));
    QVERIFY(!sendDrag(dragged, QEvent::DragEnter));
    QVERIFY(!sendDrag(dragged, QEvent::Drop));
    QCOMPARE(f->rowTexts(), QStringList{u"\\kept.txt"_s});
    QCOMPARE(f->itemData(), QList<int>{1});
    f->open();
    QCOMPARE(f->dialog.shown.back().presetPath(), QDir::toNativeSeparators(f->path(u"game.arc"_s)));
}

void tst_WindowExtract::argumentOpensTheArchive()
{
    QVERIFY(ArcWriter().entry("a.txt", "a").entry("b.txt", "b").writeTo(f->path(u"named.arc"_s)));
    // A name relative to the folder the tool was started in, as a command prompt gives it.
    const QString started = QDir::currentPath();
    QVERIFY(QDir::setCurrent(f->dir.path()));
    f->window->openArchiveFromArguments({u"named.arc"_s});
    QVERIFY(QDir::setCurrent(started));
    QCOMPARE(f->rowTexts(), (QStringList{u"\\a.txt"_s, u"\\b.txt"_s}));
    QCOMPARE(f->fileCount->text(), u"2"_s);
    QVERIFY(f->extractAction->isEnabled() && f->extractAllAction->isEnabled());
    QVERIFY(f->messages.failures.empty());

    // Taken as the whole path, as if chosen in the open dialog.
    f->open();
    QCOMPARE(f->dialog.shown.back().presetPath(), QDir::toNativeSeparators(f->path(u"named.arc"_s)));
}

void tst_WindowExtract::argumentsThatOpenNothing_data()
{
    QTest::addColumn<QStringList>("arguments");  // names in the test folder
    QTest::addColumn<QString>("says");             // empty for nothing said
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("a missing file")
            << QStringList{u"missing.arc"_s} << u"but there is no file of that name"_s;
    QTest::newRow("a folder") << QStringList{u"folder"_s} << u"which is a folder, not an archive"_s;
    QTest::newRow("two archives") << QStringList{u"one.arc"_s, u"two.arc"_s}
                                  << u"The tool opens one archive, but was started with 2"_s;
    QTest::newRow("an archive and an option") << QStringList{u"one.arc"_s, u"--verbose"_s}
                                              << u"The tool opens one archive"_s;
}

void tst_WindowExtract::argumentsThatOpenNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, says);
    const bool said = !says.isEmpty();
    QVERIFY(ArcWriter().entry("one", "1").writeTo(f->path(u"one.arc"_s)));
    QVERIFY(ArcWriter().entry("two", "2").writeTo(f->path(u"two.arc"_s)));
    QVERIFY(QDir(f->dir.path()).mkdir(u"folder"_s));

    QStringList paths;
    for (const QString &argument : arguments)
        paths << (argument.startsWith(u'-') ? argument : f->path(argument));
    f->window->openArchiveFromArguments(paths);
    QCOMPARE(f->entryList->count(), 0);
    QCOMPARE(f->fileCount->text(), QString());
    QVERIFY(!f->extractAction->isEnabled());
    QCOMPARE(f->messages.failures.size(), std::size_t(said));
    if (said) {
        const Failure &failure = f->messages.failures.front();
        QCOMPARE(failure.number, int(CommandLineRefused));
        for (const QString &path : paths)
            QVERIFY2(failure.description.contains(u'"' + path + u'"'), qPrintable(failure.description));
        QVERIFY2(failure.description.contains(says), qPrintable(failure.description));
    }
    f->open();
    QCOMPARE(f->dialog.shown.back().preset, QString());
}

QTEST_MAIN(tst_WindowExtract)
#include "tst_windowextract.moc"
