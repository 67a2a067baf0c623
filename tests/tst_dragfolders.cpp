#include "arcwriter.h"
#include "core/dragout/dragfolders.h"
#include "core/extract/extractentries.h"
#include "ondisk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The folders of drags in the run's folder: entries extracted into a drag's folder by its
// handle, delivered where its list names them, and kept until the drop target has read every
// file, or until none was read for a while once the window has gone.
class tst_DragFolders final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deliversWhatTheExtractionMade();
    void delivereredFilesGoOnceEveryOneIsRead();
    void waitsForAReaderAfterTheWindowHasGone_data();
    void waitsForAReaderAfterTheWindowHasGone();
    void discardRemovesADragsFiles();

private:
    // Makes a drag and extracts the archive's entries into it.
    int extractedDrag(DragFolders &folders);
    QString runFolder() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_formerRuntime;
};

namespace {

const QByteArray Slow(256 * 1024, 's');

} // namespace

void tst_DragFolders::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_formerRuntime = qgetenv("XDG_RUNTIME_DIR");
    QVERIFY(QDir().mkdir(m_dir->filePath(u"runtime"_s)));
    QFile::setPermissions(m_dir->filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->filePath(u"runtime"_s)));
    QVERIFY(ArcWriter()
                    .entry("gfx\\tiles\\a.tga", "aaa")
                    .entry("gfx\\tiles\\b\\c.tga", "ccc")
                    .entry("gfx\\slow.bin", Slow)
                    .writeTo(m_dir->filePath(u"game.arc"_s)));
}

void tst_DragFolders::cleanup()
{
    qputenv("XDG_RUNTIME_DIR", m_formerRuntime);
    m_dir.reset();
}

int tst_DragFolders::extractedDrag(DragFolders &folders)
{
    const auto made = folders.makeDrag();
    const auto *drag = std::get_if<DragFolders::Drag>(&made);
    if (!drag)
        return 0;
    const ExtractionPlaces places{.archivePath = m_dir->filePath(u"game.arc"_s),
                                  .outputFolder = QString(),
                                  .programFolder = m_dir->filePath(u"program"_s),
                                  .outputHandle = drag->extracting};
    const ExtractionResult result = extractEntries(
            places, {{u"\\tiles\\a.tga"_s, u"248"_s, u"3"_s}, {u"\\tiles\\b\\c.tga"_s, u"251"_s, u"3"_s},
                     {u"\\slow.bin"_s, u"254"_s, QString::number(Slow.size())}});
    return result.writtenCount == 3 ? drag->number : 0;
}

QString tst_DragFolders::runFolder() const
{
    const QDir runtime(m_dir->filePath(u"runtime"_s));
    const QStringList runs = runtime.entryList({u"veltrane-*"_s}, QDir::Dirs);
    return runs.size() == 1 ? runtime.filePath(runs.front()) : QString();
}

void tst_DragFolders::deliversWhatTheExtractionMade()
{
    DragFolders folders;
    const int drag = extractedDrag(folders);
    QVERIFY(drag);
    QCOMPARE(dirListing(runFolder()), (QStringList{u"1.part/"_s, u"1.part/slow.bin"_s,
                                                   u"1.part/tiles/"_s, u"1.part/tiles/a.tga"_s,
                                                   u"1.part/tiles/b/"_s, u"1.part/tiles/b/c.tga"_s,
                                                   u"1/"_s}));
    const auto delivered = folders.deliver(drag, {u"tiles"_s, u"never.made"_s, u"slow.bin"_s});
    QCOMPARE(std::get<QStringList>(delivered), (QStringList{u"tiles"_s, u"slow.bin"_s}));
    QCOMPARE(dirListing(runFolder()), (QStringList{u"1/"_s, u"1/slow.bin"_s, u"1/tiles/"_s,
                                                   u"1/tiles/a.tga"_s, u"1/tiles/b/"_s,
                                                   u"1/tiles/b/c.tga"_s}));
    QCOMPARE(folders.deliveredPath(drag, u"tiles"_s), runFolder() + u"/1/tiles"_s);
    QCOMPARE(fileContents(folders.deliveredPath(drag, u"tiles"_s) + u"/b/c.tga"_s), "ccc"_ba);
}

void tst_DragFolders::delivereredFilesGoOnceEveryOneIsRead()
{
    DragFolders folders;
    const int drag = extractedDrag(folders);
    QVERIFY(drag);
    QVERIFY(std::holds_alternative<QStringList>(folders.deliver(drag, {u"tiles"_s, u"slow.bin"_s})));
    const QString delivered = runFolder() + u"/1"_s;
    // Looked at, listed and opened for writing: not read.
    QVERIFY(QFileInfo(delivered + u"/tiles/a.tga"_s).isFile());
    QCOMPARE(dirListing(delivered).size(), 5);
    QFile(delivered + u"/slow.bin"_s).open(QIODevice::Append);
    QCOMPARE(fileContents(delivered + u"/tiles/a.tga"_s), "aaa"_ba);
    QCOMPARE(fileContents(delivered + u"/slow.bin"_s), Slow);
    // The watch has seen those reads, which the system reports as they end.
    QCoreApplication::processEvents();
    QVERIFY(QFileInfo::exists(delivered));
    QCOMPARE(fileContents(delivered + u"/tiles/b/c.tga"_s), "ccc"_ba);
    QVERIFY(QTest::qWaitFor([&] { return !QFileInfo::exists(delivered); }));
    QCOMPARE(dirListing(runFolder()), QStringList());
}

void tst_DragFolders::waitsForAReaderAfterTheWindowHasGone_data()
{
    QTest::addColumn<bool>("reads");

    QTest::newRow("a target that reads every file, slowly") << true;
    QTest::newRow("a target that reads one file and no more") << false;
}

void tst_DragFolders::waitsForAReaderAfterTheWindowHasGone()
{
    QFETCH(bool, reads);
    auto folders = std::make_unique<DragFolders>();
    const int drag = extractedDrag(*folders);
    QVERIFY(drag);
    QVERIFY(std::holds_alternative<QStringList>(folders->deliver(drag, {u"tiles"_s, u"slow.bin"_s})));
    const QString delivered = runFolder() + u"/1"_s;
    std::atomic<bool> complete = false;
    // Reads a few KiB at a time, pausing longer than the quiet time in all but between reads.
    std::jthread reader([&] {
        QFile slow(delivered + u"/slow.bin"_s);
        QByteArray bytes;
        if (slow.open(QIODevice::ReadOnly)) {
            while (!slow.atEnd()) {
                bytes += slow.read(16 * 1024);
                std::this_thread::sleep_for(20ms);
            }
        }
        slow.close();
        if (!reads)
            return;
        complete = bytes == Slow && fileContents(delivered + u"/tiles/a.tga"_s) == "aaa"
                && fileContents(delivered + u"/tiles/b/c.tga"_s) == "ccc";
    });
    const auto start = std::chrono::steady_clock::now();
    folders->waitUntilRead(300ms);
    const auto waited = std::chrono::steady_clock::now() - start;
    reader.join();
    QCOMPARE(complete.load(), reads);
    // The 16 reads take longer than the quiet time; then it goes, read or not.
    QVERIFY(waited >= 300ms);
    QVERIFY(!QFileInfo::exists(delivered));
}

void tst_DragFolders::discardRemovesADragsFiles()
{
    DragFolders folders;
    const int first = extractedDrag(folders);
    const int second = extractedDrag(folders);
    QVERIFY(first && second);
    QVERIFY(std::holds_alternative<QStringList>(folders.deliver(first, {u"tiles"_s})));
    folders.discard(first);
    folders.discard(second);
    QCOMPARE(dirListing(runFolder()), QStringList());
    const QString run = runFolder();
    folders.waitUntilRead(10s);
    QVERIFY(QFileInfo(run).isDir());
}

QTEST_GUILESS_MAIN(tst_DragFolders)
#include "tst_dragfolders.moc"
