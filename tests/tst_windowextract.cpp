#include "arcwriter.h"
#include "ondisk.h"
#include "windowfixture.h"
#include "window/preview/previewwindow.h"

#include <QFile>
#include <QMimeData>
#include <QProgressDialog>
#include <QThread>
#include <QUrl>

using namespace Qt::StringLiterals;

// Long work in the window: "Extract all", the progress dialog with its Cancel, the actions
// held back while a copy runs, and archives dropped on the window.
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

    void dropOfOneFileOpensIt();
    void refusedDrops_data();
    void refusedDrops();

private:
    void openArchive(const ArcWriter &writer);
    QProgressDialog *progressDialog() const;
    void cancelProgress() const;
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

QByteArray tst_WindowExtract::contents(const QString &relative) const
{
    return fileContents(f->path(relative));
}

// Sends a drag of urls onto the window as a drag-enter or a drop; true when it is accepted.
bool tst_WindowExtract::sendDrag(const QList<QUrl> &urls, QEvent::Type type)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = f->lstObjekte->geometry().center();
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

    f->mnuExtractAll->trigger();
    QVERIFY(f->messages.failures.empty());
    QCOMPARE(dirListing(f->dir.path()),
             (QStringList{u"game.arc"_s, u"maps/"_s, u"maps/forest/"_s, u"maps/forest/deep/"_s,
                          u"maps/forest/deep/level.map"_s, u"readme.txt"_s, u"silence.wav"_s}));
    QCOMPARE(contents(u"maps/forest/deep/level.map"_s), QByteArray(70000, 'm'));
    QCOMPARE(contents(u"silence.wav"_s), QByteArray());
    QCOMPARE(f->fieldTexts(), fields);
    QCOMPARE(f->lstObjekte->selectedRow(), 1);
    QVERIFY(f->mnuExtract->isEnabled() && f->mnuExtractAll->isEnabled() && f->cmdOpen->isEnabled());
    QVERIFY(!progressDialog());
}

void tst_WindowExtract::extractAllReportsFailuresOnceAtTheEnd()
{
    openArchive(ArcWriter()
                        .entry("good1.txt", "1")
                        .entry("..\\bad.txt", "2")
                        .record({"past.bin", 0, 50, 0, 0, 1 << 20})
                        .entry("good2.txt", "3"));
    f->mnuExtractAll->trigger();
    QCOMPARE(f->messages.failures.size(), 1u);
    QCOMPARE(f->messages.failures[0].number, int(EntriesNotExtracted));
    QVERIFY(f->messages.failures[0].description.startsWith(u"2 of 4 entries"_s));
    QCOMPARE(dirListing(f->dir.path()), (QStringList{u"game.arc"_s, u"good1.txt"_s, u"good2.txt"_s}));
}

void tst_WindowExtract::cancelStopsExtractAllAtOnce()
{
    ArcWriter writer;
    for (int i = 0; i < 5; ++i)
        writer.entry("part" + QByteArray::number(i) + ".bin", QByteArray(3 << 20, char('a' + i)));
    openArchive(writer);
    connect(f->window.get(), &frmHaupt::copyProgressed, this,
            [this](int entry, qint64 copied, qint64) {
                if (entry == 2 && copied > 0)
                    cancelProgress();
            });
    f->mnuExtractAll->trigger();

    QVERIFY(f->messages.failures.empty());
    QCOMPARE(dirListing(f->dir.path()), (QStringList{u"game.arc"_s, u"part0.bin"_s, u"part1.bin"_s}));
    QCOMPARE(contents(u"part1.bin"_s), QByteArray(3 << 20, 'b'));
    QVERIFY(f->cmdOpen->isEnabled() && f->mnuExtractAll->isEnabled());
}

void tst_WindowExtract::nothingElseStartsWhileACopyRuns()
{
    openArchive(ArcWriter().entry("one.bin", QByteArray(3 << 20, '1')).entry("two.bin", "2"));
    QVERIFY(ArcWriter().entry("other.txt", "other").writeTo(f->path(u"other.arc"_s)));
    f->clickRow(0);

    bool checked = false;
    connect(f->window.get(), &frmHaupt::copyProgressed, this, [&](int, qint64 copied, qint64) {
        if (checked || copied == 0)
            return;
        checked = true;
        QVERIFY(!f->cmdOpen->isEnabled());
        QVERIFY(!f->mnuExtract->isEnabled());
        QVERIFY(!f->mnuExtractAll->isEnabled());
        QVERIFY(!f->mnuPreview->isEnabled());
        QVERIFY(!f->window->acceptDrops());
        // What the dialog lets through changes nothing.
        f->mnuExtract->trigger();
        f->mnuExtractAll->trigger();
        QTest::keyClick(f->lstObjekte, Qt::Key_Return);
        QVERIFY(!f->window->findChild<PreviewWindow *>());
        QVERIFY(!sendDrag({QUrl::fromLocalFile(f->path(u"other.arc"_s))}, QEvent::DragEnter));
        QVERIFY(!sendDrag({QUrl::fromLocalFile(f->path(u"other.arc"_s))}, QEvent::Drop));
        QCOMPARE(f->dialog.shown.size(), 1u);
    });
    f->mnuExtractAll->trigger();

    QVERIFY(checked);
    QVERIFY(f->messages.failures.empty());
    QCOMPARE(f->rowTexts(), (QStringList{u"\\one.bin"_s, u"\\two.bin"_s}));
    QCOMPARE(dirListing(f->dir.path()),
             (QStringList{u"game.arc"_s, u"one.bin"_s, u"other.arc"_s, u"two.bin"_s}));
    QVERIFY(f->cmdOpen->isEnabled() && f->mnuExtract->isEnabled() && f->mnuPreview->isEnabled()
            && f->window->acceptDrops());
}

void tst_WindowExtract::longExtractShowsProgressInKiBAndCancels()
{
    constexpr qint64 Size = 24 << 20;
    openArchive(ArcWriter().entry("big.bin", QByteArray(Size, 'b')));
    QVERIFY(QFile(f->path(u"big.bin"_s)).open(QIODevice::WriteOnly));  // an empty former file
    f->clickRow(0);

    bool shown = false;
    int maximum = 0;
    connect(f->window.get(), &frmHaupt::copyProgressed, this, [&](int, qint64, qint64) {
        // Slows the copy down to over half a second, past the delay before the dialog shows.
        QThread::msleep(100);
        const QProgressDialog *dialog = progressDialog();
        if (!shown && dialog && dialog->isVisible()) {
            shown = true;
            maximum = dialog->maximum();
            cancelProgress();
        }
    });
    f->mnuExtract->trigger();

    QVERIFY(shown);
    QCOMPARE(maximum, int(Size / 1024));
    QVERIFY(f->messages.failures.empty());
    QCOMPARE(contents(u"big.bin"_s), QByteArray());
    QCOMPARE(dirListing(f->dir.path()), (QStringList{u"big.bin"_s, u"game.arc"_s}));
}

void tst_WindowExtract::dropOfOneFileOpensIt()
{
    QVERIFY(ArcWriter().entry("a.txt", "a").entry("b.txt", "b").writeTo(f->path(u"dropped.arc"_s)));
    const QList<QUrl> urls = {QUrl::fromLocalFile(f->path(u"dropped.arc"_s))};
    QVERIFY(sendDrag(urls, QEvent::DragEnter));
    QVERIFY(sendDrag(urls, QEvent::Drop));
    QCOMPARE(f->rowTexts(), (QStringList{u"\\a.txt"_s, u"\\b.txt"_s}));
    QCOMPARE(f->lblFiles2->text(), u"2"_s);
    QVERIFY(f->mnuExtract->isEnabled() && f->mnuExtractAll->isEnabled());

    f->open();
    QCOMPARE(f->dialog.shown.back().preset, QDir::toNativeSeparators(f->path(u"dropped.arc"_s)));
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
    QCOMPARE(f->dialog.shown.back().preset, f->path(u"game.arc"_s));
}

QTEST_MAIN(tst_WindowExtract)
#include "tst_windowextract.moc"
