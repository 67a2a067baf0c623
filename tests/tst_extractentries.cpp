#include "arcwriter.h"
#include "ondisk.h"
#include "systemerrors.h"
#include "core/archive/indexload.h"
#include "core/extract/extractionreport.h"
#include "core/platform/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

// A list of entries extracted on disk, as "Extract all" runs it: every entry by the rules of a
// single extraction, failures gathered into one report, a cancel that keeps what is finished
// and nothing half-written.
class tst_ExtractEntries final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writesEveryEntry();
    void listOfNoEntriesWritesNothing();
    void failingEntriesDoNotStopTheOthers();
    void reportNamesTheFirstFewAndCountsTheRest();
    void cancelKeepsFinishedEntriesAndNoPartialOne();
    void cancelAfterAFailureIsReportedWithIt();
    void archiveThatCannotBeOpenedIsReportedOnce();
    void archiveChangedDuringTheRunStopsTheEntriesAfter_data();
    void archiveChangedDuringTheRunStopsTheEntriesAfter();
    void severalWorkersMakeWhatOneMakes_data();
    void severalWorkersMakeWhatOneMakes();
    void cancelStopsEveryWorkerAndLeavesNoPartialFile();
    void extractedTextSaysHowManyAndWhere_data();
    void extractedTextSaysHowManyAndWhere();

private:
    // Loads bytes as an archive; returns the texts of its rows.
    std::vector<EntryTexts> load(const ArcWriter &writer);
    std::vector<EntryTexts> load(const QByteArray &archive);
    ExtractionPlaces places() const;
    QByteArray contents(const QString &relative) const;
    QString written(int count) const { return extractedText(count, m_program); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;
    QString m_archive;
};

namespace {

// Where a test is about the order of a list, it copies one entry at a time.
const ExtractionOptions OneWorker{.workers = 1};

} // namespace

void tst_ExtractEntries::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkdir(u"program"_s));
    m_program = m_dir->filePath(u"program"_s);
    m_archive = m_dir->filePath(u"game.arc"_s);
}

std::vector<EntryTexts> tst_ExtractEntries::load(const ArcWriter &writer)
{
    return load(writer.bytes());
}

std::vector<EntryTexts> tst_ExtractEntries::load(const QByteArray &archive)
{
    QFile file(m_archive);
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size())
        qFatal("cannot write the test archive");
    file.close();
    EntryTable table;
    std::vector<EntryTexts> entries;
    const EntryRecords listed = loadIndex(m_archive, table).entries;
    for (int entry = 0; entry < listed.count(); ++entry) {
        const DetailTexts texts = listed.texts(entry);
        entries.push_back({texts[FileNameField], texts[OffsetField], texts[SizeField]});
    }
    return entries;
}

ExtractionPlaces tst_ExtractEntries::places() const
{
    return {.archivePath = m_archive, .outputFolder = m_program, .programFolder = m_program};
}

QByteArray tst_ExtractEntries::contents(const QString &relative) const
{
    return fileContents(m_program + u'/' + relative);
}

void tst_ExtractEntries::writesEveryEntry()
{
    const std::vector<EntryTexts> entries = load(ArcWriter()
                                                  .entry("top.txt", "top")
                                                  .entry("a\\b\\c\\deep.bin", QByteArray(5000, 'd'))
                                                  .entry("a\\empty.dat", QByteArray())
                                                  .entry("a/slash.txt", "slash"));
    const ExtractionResult result = extractEntries(places(), entries);
    QCOMPARE(result.writtenCount, 4);
    QCOMPARE(result.failures.size(), 0u);
    QVERIFY(!result.cancelled);
    QVERIFY(!extractionFailure(result, 4, m_program));
    QCOMPARE(dirListing(m_program),
             (QStringList{u"a/"_s, u"a/b/"_s, u"a/b/c/"_s, u"a/b/c/deep.bin"_s, u"a/empty.dat"_s,
                          u"a/slash.txt"_s, u"top.txt"_s}));
    QCOMPARE(contents(u"top.txt"_s), QByteArray("top"));
    QCOMPARE(contents(u"a/b/c/deep.bin"_s), QByteArray(5000, 'd'));
    QCOMPARE(contents(u"a/empty.dat"_s), QByteArray());
}

void tst_ExtractEntries::listOfNoEntriesWritesNothing()
{
    load(ArcWriter());
    const ExtractionResult result = extractEntries(places(), {});
    QCOMPARE(result.writtenCount, 0);
    QVERIFY(result.failures.empty() && !result.cancelled && !result.setupFailure);
    QVERIFY(!extractionFailure(result, 0, m_program));
    QCOMPARE(dirListing(m_program), QStringList());
}

void tst_ExtractEntries::failingEntriesDoNotStopTheOthers()
{
    const std::vector<EntryTexts> entries = load(ArcWriter()
                                                  .entry("first.txt", "first")
                                                  .entry("..\\escape.txt", "evil")
                                                  .record({"past.bin", 0, 1000, 0, 0, 100})
                                                  .entry("last.txt", "last"));
    const ExtractionResult result = extractEntries(places(), entries);
    QCOMPARE(result.writtenCount, 2);
    QCOMPARE(result.failures.size(), 2u);
    QCOMPARE(dirListing(m_program), (QStringList{u"first.txt"_s, u"last.txt"_s}));
    QCOMPARE(dirListing(m_dir->path()), (QStringList{u"game.arc"_s, u"program/"_s,
                                                     u"program/first.txt"_s, u"program/last.txt"_s}));

    const std::optional<Failure> report = extractionFailure(result, 4, m_program);
    QVERIFY(report);
    QCOMPARE(report->number, int(EntriesNotExtracted));
    const QStringList lines = report->description.split(u"\r\n"_s);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], u"2 of 4 entries could not be extracted:"_s);
    QVERIFY2(lines[1].startsWith(u"\\..\\escape.txt: error %1, "_s.arg(int(NameRefused))), qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith(u"\\past.bin: error %1, "_s.arg(int(RangePastEnd))), qPrintable(lines[2]));
    QCOMPARE(lines[3], written(2));
}

void tst_ExtractEntries::reportNamesTheFirstFewAndCountsTheRest()
{
    ArcWriter writer;
    // Names with "%" in them stay as they are in the report.
    for (int i = 0; i < 8; ++i)
        writer.record({"%2bad" + QByteArray::number(i), 0, 1, 0, 0, 1 << 20});
    const std::vector<EntryTexts> entries = load(writer);
    const ExtractionResult result = extractEntries(places(), entries);
    QCOMPARE(result.failures.size(), 8u);
    const QStringList lines = extractionFailure(result, 8, m_program)->description.split(u"\r\n"_s);
    QCOMPARE(lines.size(), 1 + 5 + 1 + 1);
    QVERIFY2(lines[1].startsWith(u"\\%2bad0: error %1, "_s.arg(int(RangePastEnd))), qPrintable(lines[1]));
    QCOMPARE(lines[6], u"... and 3 more, listed in the details."_s);
    QCOMPARE(lines[7], written(0));

    // The details hold every failure, the five in the message first.
    const QStringList details = failureList(result).split(u'\n');
    QCOMPARE(details.size(), 8);
    QCOMPARE(details.first(5), lines.mid(1, 5));
    QVERIFY2(details[7].startsWith(u"\\%2bad7: error %1, "_s.arg(int(RangePastEnd))),
             qPrintable(details[7]));
}

void tst_ExtractEntries::cancelKeepsFinishedEntriesAndNoPartialOne()
{
    ArcWriter writer;
    for (int i = 0; i < 4; ++i)
        writer.entry("e" + QByteArray::number(i) + ".bin", QByteArray(3 << 20, char('0' + i)));
    const std::vector<EntryTexts> entries = load(writer);
    QFile former(m_program + u"/e2.bin"_s);
    QVERIFY(former.open(QIODevice::WriteOnly) && former.write("former") == 6);
    former.close();

    // Cancelled in the middle of the third entry's copy.
    struct CancelInThird final : CopySink
    {
        std::stop_source stop;
        void reached(const CopyPosition &position, const std::stop_token &) override
        {
            if (position.entry == 2 && position.copied > 0)
                stop.request_stop();
        }
    } sink;
    const ExtractionResult result = extractEntries(places(), entries,
                                                   {.stop = sink.stop.get_token(), .sink = &sink},
                                                   OneWorker);
    QVERIFY(result.cancelled);
    QCOMPARE(result.failures.size(), 0u);
    QVERIFY(!extractionFailure(result, 4, m_program));
    QCOMPARE(cancelledText(result.writtenCount, 4, m_program),
             u"Cancelled: 2 of 4 entries were extracted to \"%1\"."_s.arg(
                     QDir::toNativeSeparators(m_program)));
    QCOMPARE(dirListing(m_program), (QStringList{u"e0.bin"_s, u"e1.bin"_s, u"e2.bin"_s}));
    QCOMPARE(contents(u"e1.bin"_s), QByteArray(3 << 20, '1'));
    QCOMPARE(contents(u"e2.bin"_s), QByteArray("former"));
}

// Failures before a cancel are reported, and the report ends with the cancel.
void tst_ExtractEntries::cancelAfterAFailureIsReportedWithIt()
{
    const std::vector<EntryTexts> entries = load(ArcWriter()
                                                  .entry("..\\bad.bin", "bad")
                                                  .entry("good.bin", "good")
                                                  .entry("big.bin", QByteArray(3 << 20, 'b'))
                                                  .entry("last.bin", "last"));
    struct CancelInThird final : CopySink
    {
        std::stop_source stop;
        void reached(const CopyPosition &position, const std::stop_token &) override
        {
            if (position.entry == 2)
                stop.request_stop();
        }
    } sink;
    const ExtractionResult result = extractEntries(places(), entries,
                                                   {.stop = sink.stop.get_token(), .sink = &sink},
                                                   OneWorker);
    QVERIFY(result.cancelled);
    const std::optional<Failure> report = extractionFailure(result, 4, m_program);
    QVERIFY(report);
    const QStringList lines = report->description.split(u"\r\n"_s);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], u"1 of 4 entries could not be extracted:"_s);
    QCOMPARE(lines[2], cancelledText(1, 4, m_program));
    QCOMPARE(dirListing(m_program), QStringList{u"good.bin"_s});
}

void tst_ExtractEntries::archiveThatCannotBeOpenedIsReportedOnce()
{
    const std::vector<EntryTexts> entries = load(ArcWriter().entry("a.txt", "a").entry("b.txt", "b"));
    QVERIFY(QFile::remove(m_archive));
    const ExtractionResult result = extractEntries(places(), entries);
    QCOMPARE(result.writtenCount, 0);
    const std::optional<Failure> report = extractionFailure(result, 2, m_program);
    QVERIFY(report);
    QCOMPARE(report->number, SystemError::NoSuchFile);
    QCOMPARE(dirListing(m_program), QStringList());
}

// Rewritten in place after the first entry, with its time of last change put back: the change
// time still tells, and the entries after it are not read at offsets that may be stale.
void tst_ExtractEntries::archiveChangedDuringTheRunStopsTheEntriesAfter_data()
{
    QTest::addColumn<int>("count");  // of entries
    QTest::addColumn<QString>("notTried");
    QTest::newRow("two after the change")
            << 4 << u"the 2 entries not yet extracted were not tried."_s;
    QTest::newRow("one after the change") << 3 << u"the 1 entry not yet extracted was not tried."_s;
}

void tst_ExtractEntries::archiveChangedDuringTheRunStopsTheEntriesAfter()
{
    QFETCH(int, count);
    QFETCH(QString, notTried);
    ArcWriter writer;
    for (int i = 0; i < count; ++i)
        writer.entry(QByteArray(1, char('a' + i)) + ".txt", QByteArray(1, char('a' + i)));
    const std::vector<EntryTexts> entries = load(writer);
    InputFile listed;
    FileStamp stamp;
    QVERIFY(!listed.open(fileSystemPath(m_archive)) && !listed.stamp(stamp));
    ExtractionPlaces listedPlaces = places();
    listedPlaces.listedArchive = stamp;

    struct RewriteAfterFirst final : CopySink
    {
        QString archive;
        std::int64_t modified = 0;
        bool rewritten = false;
        void reached(const CopyPosition &position, const std::stop_token &) override
        {
            if (position.entry != 0 || position.copied < position.size || std::exchange(rewritten, true))
                return;
            QFile file(archive);
            if (!file.open(QIODevice::ReadWrite) || !file.seek(file.size() - 1) || file.write("D") != 1)
                qFatal("cannot rewrite the archive");
            file.close();
            if (!setModified(archive, modified))
                qFatal("cannot put the archive's time back");
        }
    } sink;
    sink.archive = m_archive;
    sink.modified = stamp.modified;
    const ExtractionResult result = extractEntries(listedPlaces, entries, {.sink = &sink}, OneWorker);
    QCOMPARE(result.writtenCount, 1);
    QCOMPARE(result.failures.size(), 1u);
    QCOMPARE(result.untriedCount, count - 2);
    QCOMPARE(dirListing(m_program), QStringList{u"a.txt"_s});

    const QStringList lines =
            extractionFailure(result, count, m_program)->description.split(u"\r\n"_s);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], u"%1 of %2 entries could not be extracted:"_s.arg(count - 1).arg(count));
    QVERIFY2(lines[1].startsWith(u"\\b.txt: error %1, "_s.arg(int(ArchiveChanged))), qPrintable(lines[1]));
    QCOMPARE(lines[2], u"A failure above would meet every entry after it: "_s + notTried);
    QCOMPARE(lines[3], written(1));
}

void tst_ExtractEntries::severalWorkersMakeWhatOneMakes_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QStringList>("before");  // folders ("d:"), files ("f:"), links ("l:")

    ArcWriter small;
    for (int i = 0; i < 600; ++i) {
        small.entry("data\\d" + QByteArray::number(i % 4) + "\\s" + QByteArray::number(i % 3)
                            + "\\f" + QByteArray::number(i) + ".bin",
                    QByteArray(100 + i, char('a' + i % 26)));
    }
    QTest::newRow("many small entries in a few folders") << small.bytes() << QStringList();

    ArcWriter same;
    for (int i = 0; i < 40; ++i) {
        // Each name four times, in spellings that make one file; the last one wins.
        same.entry("dup\\n" + QByteArray::number(i % 10) + ".bin", "first " + QByteArray::number(i))
                .entry("/dup/n" + QByteArray::number(i % 10) + ".bin", "second " + QByteArray::number(i))
                .entry("dup\\.\\n" + QByteArray::number(i % 10) + ".bin", "third " + QByteArray::number(i));
    }
    QTest::newRow("entries of the same name") << same.bytes() << QStringList();

    ArcWriter failing;
    for (int i = 0; i < 60; ++i) {
        failing.entry("ok\\" + QByteArray::number(i) + ".bin", QByteArray(i, 'o'));
        if (i % 7 == 0)
            failing.entry("..\\out" + QByteArray::number(i) + ".bin", "out");
        if (i % 11 == 0)
            failing.record({"past" + QByteArray::number(i) + ".bin", 0, 1 << 20, 0, 0, 1 << 20});
        if (i % 13 == 0)
            failing.entry("taken\\x" + QByteArray::number(i) + ".bin", "x");
    }
    QTest::newRow("failures among them") << failing.bytes() << QStringList{u"f:taken"_s};
#ifndef Q_OS_WIN
    QTest::newRow("links planted")
            << failing.bytes() << QStringList{u"l:ok"_s, u"d:taken"_s};
#endif
}

// The same tree, the same bytes and the same result, in list order, whether one entry is copied
// at a time or several at once.
void tst_ExtractEntries::severalWorkersMakeWhatOneMakes()
{
    QFETCH(QByteArray, archive);
    QFETCH(QStringList, before);
    const std::vector<EntryTexts> entries = load(archive);

    struct Run
    {
        QStringList tree;
        QStringList result;
    };
    const auto run = [&](int workers) {
        const QString output = m_dir->filePath(u"out%1"_s.arg(workers));
        QDir().mkpath(output + u"/elsewhere"_s);
        for (const QString &step : before) {
            const QString path = output + u'/' + step.mid(2);
            if (step.startsWith(u"d:"_s))
                QDir().mkpath(path);
            else if (step.startsWith(u"f:"_s))
                QFile(path).open(QIODevice::WriteOnly);
            else
                QFile::link(output + u"/elsewhere"_s, path);
        }
        const ExtractionResult result = extractEntries(
                {.archivePath = m_archive, .outputFolder = output, .programFolder = output},
                entries, {}, ExtractionOptions{.workers = workers});
        Run made;
        for (const QString &entry : dirListing(output))
            made.tree << entry + u' ' + QString::fromLatin1(fileContents(output + u'/' + entry).toHex());
        made.result << QString::number(result.writtenCount) << QString::number(result.untriedCount);
        for (const EntryFailure &failure : result.failures) {
            made.result << u"%1 %2 %3"_s.arg(QString::number(failure.entry), failure.name,
                                              QString::number(failure.failure.number));
        }
        return made;
    };
    const Run one = run(1);
    const Run eight = run(8);
    QCOMPARE(eight.result, one.result);
    QCOMPARE(eight.tree, one.tree);
    QVERIFY(!one.tree.isEmpty());
}

// Every worker, held in the middle of its entry, stops at the cancel within that step: what is
// written is whole, what was being copied is not there, and a former file stays.
void tst_ExtractEntries::cancelStopsEveryWorkerAndLeavesNoPartialFile()
{
    constexpr int Workers = 4;
    ArcWriter writer;
    for (int i = 0; i < 12; ++i)
        writer.entry("e" + QByteArray::number(i) + ".bin", QByteArray(6 << 20, char('a' + i)));
    const std::vector<EntryTexts> entries = load(writer);
    QFile former(m_program + u"/e1.bin"_s);
    QVERIFY(former.open(QIODevice::WriteOnly) && former.write("former") == 6);
    former.close();

    // Holds each worker after the first step of its first entry until all are held, then
    // cancels; counts the reports that come after.
    struct HoldEveryWorker final : CopySink
    {
        std::stop_source stop;
        std::mutex mutex;
        std::condition_variable_any allHeld;
        int held = 0;
        int afterStop = 0;
        void reached(const CopyPosition &position, const std::stop_token &token) override
        {
            std::unique_lock lock(mutex);
            if (token.stop_requested()) {
                ++afterStop;
                return;
            }
            if (position.copied == 0 || position.entry >= Workers)
                return;
            if (++held == Workers) {
                stop.request_stop();
                allHeld.notify_all();
            }
            allHeld.wait(lock, token, [] { return false; });
        }
    } sink;
    const ExtractionResult result = extractEntries(places(), entries,
                                                   {.stop = sink.stop.get_token(), .sink = &sink},
                                                   ExtractionOptions{.workers = Workers});
    QVERIFY(result.cancelled);
    QCOMPARE(result.writtenCount, 0);
    QVERIFY(result.failures.empty());
    QCOMPARE(dirListing(m_program), QStringList{u"e1.bin"_s});
    QCOMPARE(contents(u"e1.bin"_s), QByteArray("former"));
    QCOMPARE(sink.afterStop, 0);
}

void tst_ExtractEntries::extractedTextSaysHowManyAndWhere_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("text");
    const QString native = QDir::toNativeSeparators(u"/home/me/tool"_s);
    QTest::newRow("none") << 0 << u"/home/me/tool"_s << u"0 entries were extracted to \"%1\"."_s.arg(native);
    QTest::newRow("one") << 1 << u"/home/me/tool"_s << u"1 entry was extracted to \"%1\"."_s.arg(native);
    QTest::newRow("many") << 32767 << u"/home/me/tool"_s
                          << u"32767 entries were extracted to \"%1\"."_s.arg(native);
    QTest::newRow("a folder with %1 in its name")
            << 2 << u"/tmp/100%1"_s
            << u"2 entries were extracted to \"%1\"."_s.arg(QDir::toNativeSeparators(u"/tmp/100%1"_s));
    QTest::newRow("no folder named: a drag's, of the tool's own")
            << 1 << QString() << u"1 entry was extracted."_s;
}

void tst_ExtractEntries::extractedTextSaysHowManyAndWhere()
{
    QFETCH(int, count);
    QFETCH(QString, folder);
    QFETCH(QString, text);
    QCOMPARE(extractedText(count, folder), text);
}

QTEST_GUILESS_MAIN(tst_ExtractEntries)
#include "tst_extractentries.moc"
