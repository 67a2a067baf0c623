/*
 * Checks the data object behind a drag, whose files are extracted only when its URLs are first
 * asked for and whose list is then kept. dragOf() writes an archive, loads its index and builds
 * the object; listed() asks for the URLs and so sets off the extraction. While the copy runs,
 * urls() waits in an event loop, so timers set beforehand can act in the middle of it, with m_gate
 * holding the copy at a chosen entry. Extractions add their results to m_results, whose size tells
 * how many ran. Checks of the written files must follow the asking.
 */
#include "arcwriter.h"
#include "copygate.h"
#include "core/archive/indexload.h"
#include "ondisk.h"
#include "window/entrydragdata.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <memory>

using namespace Qt::StringLiterals;

// The data of a drag of entries, asked for as drop targets ask: which formats it has, its files
// once or again, while its copy runs, and after the archive or the folders have changed. The
// drag's folder, the program folder and the archive lie side by side in a folder of their own.
class tst_EntryDragData final : public QObject
{
    Q_OBJECT

public:
    // How a row of rulesOfExtractionHold() departs from a plain drag. The link and the rewritten
    // archive come after the data is made; the program folder has to be chosen when it is made.
    enum Setup {
        Nothing,
        LinkInTheDragFolder,
        DragFolderIsTheProgramFolder,
        ArchiveRewritten,
    };
    Q_ENUM(Setup)

private slots:
    void init();
    void cleanup();

    void nothingIsMadeUntilTheFilesAreAskedFor();
    void listsTheOutermostFileOrFolderOfEachWrittenEntry_data();
    void listsTheOutermostFileOrFolderOfEachWrittenEntry();
    void askedAgainGivesTheSameFilesAndExtractsNothing();
    void askedAgainWhileTheCopyRunsWaitsForTheSameFiles();
    void rulesOfExtractionHold_data();
    void rulesOfExtractionHold();
    void cancelledCopyGivesNoFiles();

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // The data of a drag of every entry of the archive writer makes, into folder (the drag's
    // folder when empty).
    std::unique_ptr<EntryDragData> dragOf(const ArcWriter &writer, const QString &folder = {});
    // The files listed, relative to the folder they were extracted to.
    QStringList listed(const EntryDragData &data) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    // The copy reaches it through a pointer, so it has to outlive the data that dragOf() makes.
    CopyGate m_gate;
    // One result for each extraction reported, a cancelled one included; init() empties it for the
    // next test.
    std::vector<ExtractionResult> m_results;
    QString m_output;  // the folder of the last dragOf()
};

namespace {

// Three entries, two below one folder.
ArcWriter threeEntries()
{
    // The order matters: boom.wav is at index 2, where two tests hold the copy, and data is met
    // before readme.txt, so it is listed first.
    return ArcWriter()
            .entry("data\\maps\\level1.map", "map one")
            .entry("readme.txt", "hello")
            .entry("data\\sounds\\boom.wav", QByteArray(70000, 'b'));
}

// In the sorted order the disk is compared in, not the archive's; folders end in a slash.
const QStringList ThreeEntriesOnDisk{u"data/"_s,           u"data/maps/"_s,
                                     u"data/maps/level1.map"_s, u"data/sounds/"_s,
                                     u"data/sounds/boom.wav"_s, u"readme.txt"_s};

} // namespace

void tst_EntryDragData::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The folder outside has to exist: a name or a link that leads there might otherwise fail for
    // want of a folder, and finding it empty would prove little.
    for (const QString &folder : {u"program"_s, u"drag"_s, u"outside"_s})
        QVERIFY(QDir(m_dir->path()).mkdir(folder));
    m_window = std::make_unique<QWidget>();
    m_results.clear();
}

void tst_EntryDragData::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

std::unique_ptr<EntryDragData> tst_EntryDragData::dragOf(const ArcWriter &writer,
                                                         const QString &folder)
{
    if (!writer.writeTo(path(u"game.arc"_s)))
        return nullptr;
    m_output = folder.isEmpty() ? path(u"drag"_s) : folder;
    EntryTable table;
    // The load gives both the entries and the stamp of the archive as listed. Rewriting game.arc
    // afterwards puts that stamp out of date.
    const LoadResult load = loadIndex(path(u"game.arc"_s), table);
    std::vector<EntryTexts> entries = entryTextsOf(load.entries);
    // The data is given the window, the gate and a callback into this object, so it must not live
    // past the test that made it: cleanup() destroys the window. The progress delay of 0 lets the
    // dialog come up without a wait, which cancelledCopyGivesNoFiles() needs.
    return std::make_unique<EntryDragData>(
            ExtractionPlaces{.archivePath = path(u"game.arc"_s),
                             .listedArchive = load.archive,
                             .outputFolder = m_output,
                             .programFolder = path(u"program"_s)},
            std::move(entries),
            DragExtraction{.window = m_window.get(),
                           .progressDelay = std::chrono::milliseconds(0),
                           .watchCopy = &m_gate,
                           .extracted = [this](const ExtractionResult &result) {
                               m_results.push_back(result);
                           }});
}

// Asks for the URLs, which on the first call for this data extracts the files into m_output, so it
// has to come before a look at the disk. A URL that is not local is kept whole and so shows up in
// the comparison.
QStringList tst_EntryDragData::listed(const EntryDragData &data) const
{
    const QDir drag(m_output);
    QStringList files;
    for (const QUrl &url : data.urls())
        files << (url.isLocalFile() ? drag.relativeFilePath(url.toLocalFile()) : url.toString());
    return files;
}

void tst_EntryDragData::nothingIsMadeUntilTheFilesAreAskedFor()
{
    const std::unique_ptr<EntryDragData> data = dragOf(threeEntries());
    QVERIFY(data);

    // What drop targets ask while the drag passes over them, to tell whether they take it.
    QCOMPARE(data->formats(), QStringList{u"text/uri-list"_s});
    QVERIFY(data->hasUrls());
    QVERIFY(data->hasFormat(u"text/uri-list"_s));
    // True although formats() names no text type, since QMimeData also offers a list of URLs as
    // text.
    QVERIFY(data->hasText());  // the files' names
    QVERIFY(!data->hasHtml());
    QVERIFY(!data->hasImage());
    QVERIFY(data->data(u"application/octet-stream"_s).isEmpty());
    // Still empty after all these questions. An extraction by now would mean that merely passing
    // over a window writes files.
    QCOMPARE(dirListing(path(u"drag"_s)), QStringList());
    QVERIFY(m_results.empty());

    QCOMPARE(listed(*data), (QStringList{u"data"_s, u"readme.txt"_s}));
    QCOMPARE(dirListing(path(u"drag"_s)), ThreeEntriesOnDisk);
    QCOMPARE(fileContents(path(u"drag/data/sounds/boom.wav"_s)), QByteArray(70000, 'b'));
    QCOMPARE(m_results.size(), std::size_t(1));
    QCOMPARE(m_results.front().writtenCount, 3);
}

void tst_EntryDragData::listsTheOutermostFileOrFolderOfEachWrittenEntry_data()
{
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("onDisk");

    QTest::newRow("a file without folders")
            << QByteArrayList{"readme.txt"} << QStringList{u"readme.txt"_s}
            << QStringList{u"readme.txt"_s};
    QTest::newRow("a file three folders deep, by its outermost folder")
            << QByteArrayList{"data\\maps\\forest\\level1.map"} << QStringList{u"data"_s}
            << QStringList{u"data/"_s, u"data/maps/"_s, u"data/maps/forest/"_s,
                           u"data/maps/forest/level1.map"_s};
    // The URLs follow the archive: b.txt, then data when data\one.bin is met, then a.txt;
    // data\two.bin adds nothing. The files on disk are sorted instead.
    QTest::newRow("a folder two entries share, once, in the order met")
            << QByteArrayList{"b.txt", "data\\one.bin", "a.txt", "data\\two.bin"}
            << QStringList{u"b.txt"_s, u"data"_s, u"a.txt"_s}
            << QStringList{u"a.txt"_s, u"b.txt"_s, u"data/"_s, u"data/one.bin"_s,
                           u"data/two.bin"_s};
    QTest::newRow("a name twice, once")
            << QByteArrayList{"twice.bin", "twice.bin"} << QStringList{u"twice.bin"_s}
            << QStringList{u"twice.bin"_s};
    // As the first entry spells it, on every system.
    QTest::newRow("folders that differ in case alone are one folder")
            << QByteArrayList{"Data\\a.bin", "data\\b.bin"} << QStringList{u"Data"_s}
            << QStringList{u"Data/"_s, u"Data/a.bin"_s, u"Data/b.bin"_s};
    // The refused entry does not keep the one after it from being written.
    QTest::newRow("a name that leads out is left out")
            << QByteArrayList{"..\\outside\\escape.bin", "kept.bin"} << QStringList{u"kept.bin"_s}
            << QStringList{u"kept.bin"_s};
    // The empty parts before data and between the two backslashes are dropped, which leaves
    // data\x.bin.
    QTest::newRow("a name with an empty part and a leading backslash")
            << QByteArrayList{"\\data\\\\x.bin"} << QStringList{u"data"_s}
            << QStringList{u"data/"_s, u"data/x.bin"_s};
    QTest::newRow("nothing written, nothing listed")
            << QByteArrayList{"..\\escape.bin"} << QStringList() << QStringList();
}

void tst_EntryDragData::listsTheOutermostFileOrFolderOfEachWrittenEntry()
{
    QFETCH(QByteArrayList, names);
    QFETCH(QStringList, files);
    QFETCH(QStringList, onDisk);
    ArcWriter writer;
    // Each entry's text holds its index, so the two entries named twice.bin can be told apart.
    for (qsizetype i = 0; i < names.size(); ++i)
        writer.entry(names[i], "entry " + QByteArray::number(i));
    const std::unique_ptr<EntryDragData> data = dragOf(writer);
    QVERIFY(data);

    QCOMPARE(listed(*data), files);
    QCOMPARE(dirListing(path(u"drag"_s)), onDisk);
    QCOMPARE(dirListing(path(u"outside"_s)), QStringList());
    // The later of two entries of one name wins, as in "Extract all".
    if (names.size() == 2 && names[0] == names[1])
        QCOMPARE(fileContents(path(u"drag/twice.bin"_s)), QByteArray("entry 1"));
}

void tst_EntryDragData::askedAgainGivesTheSameFilesAndExtractsNothing()
{
    const std::unique_ptr<EntryDragData> data = dragOf(threeEntries());
    QVERIFY(data);
    const QList<QUrl> first = data->urls();
    QCOMPARE(first.size(), 2);
    // Removed so that a second extraction would betray itself by bringing the file back.
    QVERIFY(QFile::remove(path(u"drag/readme.txt"_s)));

    // The list is the one from the first asking and is not checked against the disk: readme.txt is
    // still in it though the file is gone.
    QCOMPARE(data->urls(), first);
    // The forms X11 targets and Explorer read, from the same list.
    QCOMPARE(data->data(u"text/uri-list"_s),
             first[0].toEncoded() + "\r\n" + first[1].toEncoded() + "\r\n");
    QCOMPARE(data->text(),
             first[0].toDisplayString() + u'\n' + first[1].toDisplayString() + u'\n');
    QVERIFY(!QFileInfo::exists(path(u"drag/readme.txt"_s)));
    QCOMPARE(m_results.size(), std::size_t(1));
}

void tst_EntryDragData::askedAgainWhileTheCopyRunsWaitsForTheSameFiles()
{
    const std::unique_ptr<EntryDragData> data = dragOf(threeEntries());
    QVERIFY(data);
    // Holds the copy at index 2, the last entry, so that it is still unfinished when the second
    // request comes.
    m_gate.holdAt(2, 0);
    QList<QUrl> askedMeanwhile;
    bool held = false;
    // Runs in the loop in which the first asking waits for the copy, as a target's second
    // request would.
    QTimer::singleShot(0, this, [&] {
        // Kept in a variable and checked after the outer urls() returns, as a QVERIFY in here
        // would end only the lambda and not the test.
        held = QTest::qWaitFor([this] { return m_gate.holding(); }, 10000);
        // The release has to be scheduled before urls() is called, because that call waits for the
        // copy, which the gate still holds. The 50 ms give the second request time to start
        // waiting first.
        QTimer::singleShot(50, this, [this] { m_gate.release(); });
        askedMeanwhile = data->urls();
    });

    const QList<QUrl> first = data->urls();
    QVERIFY(held);
    QCOMPARE(first.size(), 2);
    QCOMPARE(askedMeanwhile, first);
    QCOMPARE(m_results.size(), std::size_t(1));
    QCOMPARE(dirListing(path(u"drag"_s)), ThreeEntriesOnDisk);
}

void tst_EntryDragData::rulesOfExtractionHold_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<int>>("failures");

    // The program folder stays the program folder: its names are the tool's own there alone.
    QTest::newRow("a link in the drag's folder is not followed")
            << LinkInTheDragFolder << QStringList{u"qt.conf"_s, u"platforms"_s, u"readme.txt"_s}
            << QList<int>{LinkRefused};
    // The two refusals are qt.conf and platforms\libqxcb.so, names which the row above extracts
    // into the drag's own folder without a failure.
    QTest::newRow("the tool's own files are refused where it is the program folder")
            << DragFolderIsTheProgramFolder << QStringList{u"data"_s, u"readme.txt"_s}
            << QList<int>{OwnFileRefused, OwnFileRefused};
    QTest::newRow("an archive changed since it was listed is not read")
            << ArchiveRewritten << QStringList() << QList<int>{ArchiveChanged};
}

void tst_EntryDragData::rulesOfExtractionHold()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, files);
    QFETCH(QList<int>, failures);
    const ArcWriter writer = ArcWriter()
                                     .entry("data\\x.bin", "through the link")
                                     .entry("qt.conf", "[Paths]")
                                     .entry("platforms\\libqxcb.so", "a platform")
                                     .entry("readme.txt", "hello");
    const QString folder = setup == DragFolderIsTheProgramFolder ? path(u"program"_s) : QString();
    const std::unique_ptr<EntryDragData> data = dragOf(writer, folder);
    QVERIFY(data);
    // Nothing is extracted yet, so a change made here is met by the extraction that listed() sets
    // off.
    switch (setup) {
    case LinkInTheDragFolder: {
        std::error_code error;
        // A relative target is resolved from the folder that holds the link, so this leads to the
        // folder beside drag. If the link were followed, x.bin would land there.
        std::filesystem::create_directory_symlink("../outside", path(u"drag/data"_s).toStdString(),
                                                  error);
        if (error)
            QSKIP("This system makes no symbolic link here");
        break;
    }
    case ArchiveRewritten:
        // Writes the same four entries and one more over the archive, while the data still has the
        // stamp from the first writing.
        QVERIFY(ArcWriter(writer).entry("added.bin", "more").writeTo(path(u"game.arc"_s)));
        break;
    default:
        break;
    }

    QCOMPARE(listed(*data), files);
    QCOMPARE(m_results.size(), std::size_t(1));
    const ExtractionResult &result = m_results.front();
    // The setup failure, if there is one, and those of single entries go into one list in that
    // order. For the rewritten archive a single ArchiveChanged is expected, not one for each
    // listed entry.
    QList<int> failed;
    if (result.setupFailure)
        failed << result.setupFailure->number;
    for (const EntryFailure &failure : result.failures)
        failed << failure.failure.number;
    QCOMPARE(failed, failures);
    QCOMPARE(dirListing(path(u"outside"_s)), QStringList());
}

void tst_EntryDragData::cancelledCopyGivesNoFiles()
{
    const std::unique_ptr<EntryDragData> data = dragOf(threeEntries());
    QVERIFY(data);
    m_gate.holdAt(2, 0);
    // Filled only when the dialog got as far as the third entry; otherwise it stays empty and the
    // comparison below fails.
    QString shown;
    QTimer::singleShot(0, this, [&] {
        // The copy ends either way: cancelled at the last entry, or let go for the checks
        // below to fail. The progress dialog comes with the copy's first report, and the
        // copy's place with a later one: the first entry still being copied, once the two
        // before it are done.
        QProgressDialog *progress = nullptr;
        // The order of the conditions matters: the dialog is looked up only once the gate holds,
        // and the second wait uses progress only after the first has found it.
        if (QTest::qWaitFor([&] {
                return m_gate.holding()
                        && (progress = m_window->findChild<QProgressDialog *>());
            }, 10000)
            && QTest::qWaitFor([&] { return progress->labelText().startsWith(u"Extracting 3 of 3: "_s); },
                               10000)) {
            shown = progress->labelText();
            progress->findChild<QPushButton *>()->click();
        } else {
            m_gate.release();
        }
    });

    // No URL at all, though the two entries before the held one were already done: the target is
    // not given part of a cancelled drag.
    QCOMPARE(data->urls(), QList<QUrl>());
    QCOMPARE(shown, u"Extracting 3 of 3: \\data\\sounds\\boom.wav"_s);
    QCOMPARE(m_results.size(), std::size_t(1));
    QVERIFY(m_results.front().cancelled);
    QVERIFY(!m_window->findChild<QProgressDialog *>());
    // Asked again, it extracts nothing more.
    QCOMPARE(data->urls(), QList<QUrl>());
    QVERIFY(!QFileInfo::exists(path(u"drag/data/sounds/boom.wav"_s)));
}

// The window and the progress dialog are widgets and need a QApplication, which QTEST_MAIN makes
// here; the guiless form would make only a QCoreApplication.
QTEST_MAIN(tst_EntryDragData)
#include "tst_entrydragdata.moc"
