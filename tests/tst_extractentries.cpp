/*
 * Builds small archives in a temporary folder, runs extractEntries() over their entries and
 * compares the files on disk, the counts in the result and the text that extractionSummary() makes
 * of it. load() writes the archive and lists it through loadIndex(); places() names the archive
 * and the folders. To make something happen in the middle of a run, a test passes a CopySink whose
 * reached() is called as the copy goes on and there cancels, rewrites the archive or removes the
 * folder. Where it matters which entries are finished by then, one worker is asked for; another
 * test compares several workers with one.
 */
#include "arcwriter.h"
#include "messages.h"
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
    // Qt Test calls this before each test function and each data row, so each starts with an empty
    // program folder and no archive.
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
    void outputFolderRemovedStopsTheRun();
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
    // The closing sentence a run into m_program is expected to end with. It comes from
    // extractedText(), whose wording has a test of its own at the end.
    QString written(int count) const { return extractedText(count, m_program); }

    // Held by pointer so that init() can replace it; the old folder is deleted from disk with the
    // old object.
    std::unique_ptr<QTemporaryDir> m_dir;
    // A folder inside m_dir and not m_dir itself: a name that climbs out with ".." would land in
    // m_dir, where a test can see it.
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
    // QVERIFY would leave with a bare return, which a function with a result cannot do, so a
    // failed write ends the program.
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size())
        qFatal("cannot write the test archive");
    // Flushes what QFile has buffered; loadIndex() below opens the file by its path and has to
    // find it whole.
    file.close();
    EntryTable table;
    return entryTextsOf(loadIndex(m_archive, table).entries);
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
    const ExtractionSummary summary = extractionSummary(result, m_program);
    QVERIFY(!summary.failure);
    QCOMPARE(summary.information, written(4));
    // Folders end in a slash. Those on the way to deep.bin are made as needed, a slash and a
    // backslash in a name split its parts alike, and an entry without bytes still makes a file.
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
    QCOMPARE(extractionSummary(result, m_program).information, written(0));
    QCOMPARE(dirListing(m_program), QStringList());
}

void tst_ExtractEntries::failingEntriesDoNotStopTheOthers()
{
    // Four of the seven fail, for three reasons: two names with "..", one range past the end, and
    // y.txt below x0, which the entry before it has made a file. A good entry stands after them to
    // show that the run goes on.
    const std::vector<EntryTexts> entries = load(ArcWriter()
                                                  .entry("first.txt", "first")
                                                  .entry("..\\escape.txt", "evil")
                                                  .record({"past.bin", 0, 1000, 0, 0, 100})
                                                  .entry("x0", "a file")
                                                  .entry("x0\\y.txt", "below the file")
                                                  .entry("..\\again.txt", "evil")
                                                  .entry("last.txt", "last"));
    const ExtractionResult result = extractEntries(places(), entries);
    QCOMPARE(result.writtenCount, 3);
    QCOMPARE(result.failures.size(), 4u);
    // Lists the folder above the output folder, where escape.txt and again.txt would turn up had
    // they got out.
    QCOMPARE(dirListing(m_dir->path()),
             (QStringList{u"game.arc"_s, u"program/"_s, u"program/first.txt"_s,
                          u"program/last.txt"_s, u"program/x0"_s}));

    // By reason, in the order each first failed; each reason's entries in list order.
    const ExtractionSummary summary = extractionSummary(result, m_program);
    QVERIFY(summary.failure);
    QCOMPARE(summary.failure->number, int(EntriesNotExtracted));
    QVERIFY(summary.information.isEmpty());
    const QStringList lines = summary.failure->description.split(u"\r\n"_s);
    // One headline, three headings with 2 + 1 + 1 entries below them, and the closing sentence: 1
    // + 3 + 4 + 1.
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines[0], u"4 of 7 entries could not be extracted:"_s);
    QCOMPARE(lines[1], u"Error %1 (a name that is refused), 2 entries:"_s.arg(int(NameRefused)));
    QCOMPARE(lines[2], u"    \\..\\escape.txt: The name \"\\..\\escape.txt\" is refused: its \"..\" "_s
                               + Says::LeadsOut + u'.');
    QVERIFY2(lines[3].startsWith(u"    \\..\\again.txt: The name "_s), qPrintable(lines[3]));
    QCOMPARE(lines[4], u"Error %1 (bytes past the end of the archive), 1 entry:"_s.arg(int(RangePastEnd)));
    QVERIFY2(lines[5].startsWith(u"    \\past.bin: "_s) && lines[5].contains(Says::PastTheEnd),
             qPrintable(lines[5]));
    QCOMPARE(lines[6], u"Error %1 (a file or folder of an earlier entry in the way), 1 entry:"_s.arg(
                               int(InTheWay)));
    // arg() belongs to the literal joined from the two pieces, not to the whole sum, so only its
    // %1 is filled in.
    QCOMPARE(lines[7], u"    \\x0\\y.txt: "_s + Says::FileInTheWay + u"\"%1\": the entry \"\\x0\" "
                               u"before it makes a file there. Nothing was written."_s.arg(
                                       QDir::toNativeSeparators(m_program + u"/x0"_s)));
    QCOMPARE(lines[8], written(3));
    // The details: the same groups, every entry.
    QCOMPARE(summary.details.split(u'\n'), lines.mid(1, 7));
}

void tst_ExtractEntries::reportNamesTheFirstFewAndCountsTheRest()
{
    ArcWriter writer;
    // Names with "%" in them stay as they are in the report.
    for (int i = 0; i < 8; ++i)
        writer.record({"%2bad" + QByteArray::number(i), 0, 1, 0, 0, 1 << 20});
    writer.entry("..\\out", "evil");
    const std::vector<EntryTexts> entries = load(writer);
    const ExtractionResult result = extractEntries(places(), entries);
    QCOMPARE(result.failures.size(), 9u);
    const ExtractionSummary summary = extractionSummary(result, m_program);
    const QStringList lines = summary.failure->description.split(u"\r\n"_s);
    // Headline, heading, the three entries named, the line for the other five, then heading and
    // entry of the second reason, and the closing sentence: 9.
    QCOMPARE(lines.size(), 1 + 1 + 3 + 1 + 1 + 1 + 1);
    QCOMPARE(lines[0], u"9 of 9 entries could not be extracted:"_s);
    QVERIFY2(lines[2].startsWith(u"    \\%2bad0: The entry's bytes"_s), qPrintable(lines[2]));
    QVERIFY2(lines[4].startsWith(u"    \\%2bad2: "_s), qPrintable(lines[4]));
    QCOMPARE(lines[5], u"    ... and 5 entries more, listed in the details."_s);
    QVERIFY2(lines[6].startsWith(u"Error %1 "_s.arg(int(NameRefused))), qPrintable(lines[6]));
    QCOMPARE(lines[8], written(0));

    // The details hold every failure, the first three in the message first.
    const QStringList details = summary.details.split(u'\n');
    // The limit of three does not hold here: a heading with 8 entries and a heading with 1.
    QCOMPARE(details.size(), 1 + 8 + 1 + 1);
    QCOMPARE(details.first(4), lines.mid(1, 4));
    QVERIFY2(details[8].startsWith(u"    \\%2bad7: "_s), qPrintable(details[8]));
    QCOMPARE(details.last(2), lines.mid(6, 2));
}

void tst_ExtractEntries::cancelKeepsFinishedEntriesAndNoPartialOne()
{
    ArcWriter writer;
    for (int i = 0; i < 4; ++i)
        writer.entry("e" + QByteArray::number(i) + ".bin", QByteArray(3 << 20, char('0' + i)));
    const std::vector<EntryTexts> entries = load(writer);
    // Stands where the third entry will go. It has to survive the cancel with its bytes, so an
    // unfinished copy must not touch the file already there.
    QFile former(m_program + u"/e2.bin"_s);
    QVERIFY(former.open(QIODevice::WriteOnly) && former.write("former") == 6);
    former.close();

    // Cancelled in the middle of the third entry's copy.
    struct CancelInThird final : CopySink
    {
        // Lives in the sink so that reached() can ask for the stop; its token goes into the call
        // below, which is how the run hears of it.
        std::stop_source stop;
        void reached(const CopyPosition &position, const std::stop_token &) override
        {
            // Entries count from 0. Asking for copied > 0 lets some of the third entry's bytes
            // through first, so there is a partial copy to clear away.
            if (position.entry == 2 && position.copied > 0)
                stop.request_stop();
        }
    } sink;
    // With one worker entries 0 and 1 are finished before entry 2 starts, which the 2 in the
    // message relies on.
    const ExtractionResult result = extractEntries(places(), entries,
                                                   {.stop = sink.stop.get_token(), .sink = &sink},
                                                   OneWorker);
    QVERIFY(result.cancelled);
    QCOMPARE(result.failures.size(), 0u);
    const ExtractionSummary summary = extractionSummary(result, m_program);
    QVERIFY(!summary.failure);
    QCOMPARE(summary.information, u"Cancelled: 2 of 4 entries were extracted to \"%1\"."_s.arg(
                                          QDir::toNativeSeparators(m_program)));
    QCOMPARE(dirListing(m_program), (QStringList{u"e0.bin"_s, u"e1.bin"_s, u"e2.bin"_s}));
    QCOMPARE(contents(u"e1.bin"_s), QByteArray(3 << 20, '1'));
    QCOMPARE(contents(u"e2.bin"_s), QByteArray("former"));
}

// Failures before a cancel are reported, and the report ends with the cancel.
void tst_ExtractEntries::cancelAfterAFailureIsReportedWithIt()
{
    // Entry 0 is refused, entry 1 is written, entry 2 is cut short and entry 3 is not begun; the
    // report counts only the first as a failure.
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
    const std::optional<Failure> report = extractionSummary(result, m_program).failure;
    QVERIFY(report);
    const QStringList lines = report->description.split(u"\r\n"_s);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], u"1 of 4 entries could not be extracted:"_s);
    QCOMPARE(lines[3], cancelledText(1, 4, m_program));
    QCOMPARE(dirListing(m_program), QStringList{u"good.bin"_s});
}

void tst_ExtractEntries::archiveThatCannotBeOpenedIsReportedOnce()
{
    const std::vector<EntryTexts> entries = load(ArcWriter().entry("a.txt", "a").entry("b.txt", "b"));
    QVERIFY(QFile::remove(m_archive));
    const ExtractionResult result = extractEntries(places(), entries);
    QCOMPARE(result.writtenCount, 0);
    const std::optional<Failure> report = extractionSummary(result, m_program).failure;
    QVERIFY(report);
    // The system's own error stands as the number, not EntriesNotExtracted with a line per entry.
    QCOMPARE(report->number, SystemError::NoSuchFile);
    QCOMPARE(dirListing(m_program), QStringList());
}

// Rewritten in place while the second entry is copied, with its time of last change put back:
// the change time still tells, that entry is not written, and the entries after it are not read
// at offsets that may be stale.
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
    FileStamp stamp;
    // Fills in stamp, and waits because file times move in steps: a rewrite within the same step
    // would leave the change time as it was and go unnoticed.
    QVERIFY(waitForChangeTimeToPass(m_archive, stamp));
    ExtractionPlaces listedPlaces = places();
    listedPlaces.listedArchive = stamp;

    struct RewriteInSecond final : CopySink
    {
        QString archive;
        std::int64_t modified = 0;
        void reached(const CopyPosition &position, const std::stop_token &) override
        {
            // Acts at the report made before the second entry's first byte, when the first entry
            // is already written.
            if (position.entry != 1 || position.copied != 0)
                return;
            QFile file(archive);
            // ReadWrite does not truncate and one byte replaces one byte, so the size stays the
            // same and cannot give the change away.
            if (!file.open(QIODevice::ReadWrite) || !file.seek(file.size() - 1) || file.write("D") != 1)
                qFatal("cannot rewrite the archive");
            file.close();
            // After close(), as the buffered write reaches the file there and would set the time
            // of last change anew.
            if (!setModified(archive, modified))
                qFatal("cannot put the archive's time back");
        }
    } sink;
    sink.archive = m_archive;
    sink.modified = stamp.modified;
    const ExtractionResult result = extractEntries(listedPlaces, entries, {.sink = &sink}, OneWorker);
    QCOMPARE(result.writtenCount, 1);
    QCOMPARE(result.failures.size(), 1u);
    // a.txt is written and b.txt has failed; with 4 entries that leaves 2 untried, with 3 it
    // leaves 1.
    QCOMPARE(result.untriedCount, count - 2);
    QCOMPARE(dirListing(m_program), QStringList{u"a.txt"_s});

    const QStringList lines = extractionSummary(result, m_program).failure->description.split(u"\r\n"_s);
    QCOMPARE(lines.size(), 5);
    // Counts the untried entries with the failed one: of 4 entries, 1 + 2 = 3 could not be
    // extracted.
    QCOMPARE(lines[0], u"%1 of %2 entries could not be extracted:"_s.arg(count - 1).arg(count));
    QCOMPARE(lines[1], u"Error %1 (the archive has changed), 1 entry:"_s.arg(int(ArchiveChanged)));
    QCOMPARE(lines[2], u"    \\b.txt: The archive \"%1\" "_s.arg(QDir::toNativeSeparators(m_archive))
                               + Says::ChangedWhileRead + u" Nothing was written."_s);
    QCOMPARE(lines[3], u"A failure above stopped the extraction: "_s + notTried);
    QCOMPARE(lines[4], written(1));
}

// The output folder removed while the second entry is copied: nothing can be written any more,
// and the entries after it are not tried.
void tst_ExtractEntries::outputFolderRemovedStopsTheRun()
{
#ifdef Q_OS_WIN
    QSKIP("Windows does not let a folder that is held open be removed");
#endif
    const std::vector<EntryTexts> entries = load(
            ArcWriter().entry("a.txt", "a").entry("b.txt", "b").entry("c.txt", "c").entry("d.txt", "d"));
    struct RemoveInSecond final : CopySink
    {
        QString output;
        void reached(const CopyPosition &position, const std::stop_token &) override
        {
            // Takes a.txt away with the folder, yet writtenCount below stays 1: it counts what was
            // written, not what is still there.
            if (position.entry == 1 && position.copied == 0 && !QDir(output).removeRecursively())
                qFatal("cannot remove the output folder");
        }
    } sink;
    sink.output = m_program;
    const ExtractionResult result = extractEntries(places(), entries, {.sink = &sink}, OneWorker);
    QCOMPARE(result.writtenCount, 1);
    QCOMPARE(result.failures.size(), 1u);
    QCOMPARE(result.untriedCount, 2);
    const Failure &failure = result.failures.front().failure;
    // Marks a failure that the entries after it would meet as well, which is why c.txt and d.txt
    // are not tried.
    QVERIFY(failure.meetsEveryEntry);
    QVERIFY2(failure.description.startsWith(u"The folder \"%1\" "_s.arg(
                                                    QDir::toNativeSeparators(m_program))
                                            + Says::NotThereAnyMore),
             qPrintable(failure.description));
}

void tst_ExtractEntries::severalWorkersMakeWhatOneMakes_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QStringList>("before");  // folders ("d:"), files ("f:"), links ("l:")
    QTest::addColumn<QStringList>("made");    // some of what one worker makes, in list order

    // Each shape many times over, so that the workers race for it.
    const auto shapes = [](std::initializer_list<QByteArray> names) {
        ArcWriter writer;
        for (int i = 0; i < 40; ++i) {
            for (const QByteArray &name : names) {
                // A copy, as replace() changes it in place, while the bytes keep the name with its
                // "#". Entry x# in round 0 makes x0 holding "x# 0", so the content tells which
                // entry wrote a file.
                QByteArray numbered = name;
                writer.entry(numbered.replace('#', QByteArray::number(i)), name + ' ' + QByteArray::number(i));
            }
        }
        return writer.bytes();
    };
    QTest::newRow("a file, then a name below a folder of its name")
            << shapes({"x#", "x#\\y.txt"}) << QStringList()
            << QStringList{u"x0 x# 0"_s, u"x39 x# 39"_s};
    QTest::newRow("a name below a folder, then a file of the folder's name")
            << shapes({"x#\\y.txt", "x#"}) << QStringList()
            << QStringList{u"x0/"_s, u"x0/y.txt x#\\y.txt 0"_s};
    // The a names have the file first, the e names the folder first, so each round refuses one
    // entry of either kind.
    QTest::newRow("both, deeper down, in either order")
            << shapes({"a\\b#\\c", "a\\b#\\c\\d", "e\\f#\\g", "e\\f#"}) << QStringList()
            << QStringList{u"a/b0/c a\\b#\\c 0"_s, u"e/f0/g e\\f#\\g 0"_s};
    // A0.bin keeps the first entry's spelling but holds the third entry's bytes: of two entries
    // for one file the later one in the list wins. The last name, data, is refused where the
    // folder Data stands.
    QTest::newRow("folders and files that differ in case")
            << shapes({"Data\\A#.bin", "data\\b#.bin", "DATA\\a#.BIN", "data"}) << QStringList()
            << QStringList{u"Data/"_s, u"Data/A0.bin DATA\\a#.BIN 0"_s, u"Data/b0.bin data\\b#.bin 0"_s};
#ifndef Q_OS_WIN
    QTest::newRow("folders and files that differ in trailing dots and spaces")
            << shapes({"d.\\f#", "d\\f#.", "d \\f# "}) << QStringList()
            << QStringList{u"d./"_s, u"d./f0 d \\f#  0"_s};
#endif
    QTest::newRow("one name many times") << shapes({"dup\\n#.bin", "/dup/n#.bin", "dup\\.\\n#.bin"})
                                         << QStringList() << QStringList{u"dup/n0.bin dup\\.\\n#.bin 0"_s};

    ArcWriter small;
    // i % 4 and i % 3 together give 12 folders for the 600 entries, so workers often need the same
    // folder at once. Lengths run from 100 to 699 bytes.
    for (int i = 0; i < 600; ++i) {
        small.entry("data\\d" + QByteArray::number(i % 4) + "\\s" + QByteArray::number(i % 3)
                            + "\\f" + QByteArray::number(i) + ".bin",
                    QByteArray(100 + i, char('a' + i % 26)));
    }
    QTest::newRow("many small entries in a few folders") << small.bytes() << QStringList()
                                                         << QStringList{u"data/d0/s0/f0.bin"_s};

    ArcWriter failing;
    // Besides the 60 good names the list gets 9 that lead out, 6 past the end of the archive and 5
    // below taken, spread so that failures fall between successes.
    for (int i = 0; i < 60; ++i) {
        failing.entry("ok\\" + QByteArray::number(i) + ".bin", QByteArray(i, 'o'));
        if (i % 7 == 0)
            failing.entry("..\\out" + QByteArray::number(i) + ".bin", "out");
        if (i % 11 == 0)
            failing.record({"past" + QByteArray::number(i) + ".bin", 0, 1 << 20, 0, 0, 1 << 20});
        if (i % 13 == 0)
            failing.entry("taken\\x" + QByteArray::number(i) + ".bin", "x");
    }
    // A file named taken stands in the way of the folder of that name, so the 5 entries below it
    // fail as well.
    QTest::newRow("failures among them") << failing.bytes() << QStringList{u"f:taken"_s}
                                         << QStringList{u"ok/1.bin"_s};
#ifndef Q_OS_WIN
    // Here ok is a link to the folder elsewhere, which lies inside the output folder, so that
    // anything written through the link would show in the tree. taken is a folder this time and
    // its entries succeed.
    QTest::newRow("links planted")
            << failing.bytes() << QStringList{u"l:ok"_s, u"d:taken"_s} << QStringList{u"taken/x0.bin"_s};
#endif
}

// The same tree, the same bytes and the same closing message, that of extracting in list order
// on one thread, whether one entry is copied at a time or several at once.
void tst_ExtractEntries::severalWorkersMakeWhatOneMakes()
{
    QFETCH(QByteArray, archive);
    QFETCH(QStringList, before);
    QFETCH(QStringList, made);
    const std::vector<EntryTexts> entries = load(archive);

    struct Run
    {
        QStringList tree;  // each file with what it holds
        QString summary;
        QString details;
    };
    const QString output = m_dir->filePath(u"out"_s);
    const auto run = [&](int workers) {
        QDir(output).removeRecursively();
        // Makes the output folder too. elsewhere is there in every row, as the target of planted
        // links.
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
        Run done;
        for (const QString &entry : dirListing(output)) {
            const QByteArray bytes = fileContents(output + u'/' + entry);
            // Read before the next run clears the folder. fromLatin1 gives one character per byte,
            // so different bytes stay different in the comparison.
            done.tree << (entry.endsWith(u'/') ? entry : entry + u' ' + QString::fromLatin1(bytes));
        }
        const ExtractionSummary summary = extractionSummary(result, output);
        // A run ends in a failure or in plain information; one string holds either, so runs of
        // both kinds compare alike.
        done.summary = summary.failure ? failureMessage(*summary.failure) : summary.information;
        done.details = summary.details;
        return done;
    };
    const Run one = run(1);
    // Without this, runs that all went wrong in the same way would still agree. startsWith lets a
    // row leave the content out.
    for (const QString &expected : made) {
        QVERIFY2(std::any_of(one.tree.cbegin(), one.tree.cend(),
                             [&](const QString &entry) { return entry.startsWith(expected); }),
                 qPrintable(expected));
    }
    // Races turn out differently from run to run, hence 8 workers three times.
    for (const int workers : {2, 8, 8, 8}) {
        const Run several = run(workers);
        QCOMPARE(several.tree, one.tree);
        QCOMPARE(several.summary, one.summary);
        QCOMPARE(several.details, one.details);
    }
}

// Every worker, held in the middle of its entry, stops at the cancel within that step: what is
// written is whole, what was being copied is not there, and a former file stays.
void tst_ExtractEntries::cancelStopsEveryWorkerAndLeavesNoPartialFile()
{
    constexpr int Workers = 4;
    ArcWriter writer;
    // Three times as many entries as workers, so that a worker that missed the stop would have
    // more to take up.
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
        // reached() runs on each worker's thread; this guards the two counts.
        std::mutex mutex;
        // The _any kind is needed: only it has a wait that takes a stop token.
        std::condition_variable_any allHeld;
        int held = 0;
        int afterStop = 0;
        void reached(const CopyPosition &position, const std::stop_token &token) override
        {
            std::unique_lock lock(mutex);
            // Once the stop is asked for, a further report means that a worker went on copying. It
            // returns instead of waiting.
            if (token.stop_requested()) {
                ++afterStop;
                return;
            }
            // Only a worker with bytes copied is held, so that each has a partial file to clear
            // away. This counts on each worker having one of entries 0 to 3: with fewer than four
            // held, the wait below would not end.
            if (position.copied == 0 || position.entry >= Workers)
                return;
            if (++held == Workers) {
                stop.request_stop();
                allHeld.notify_all();
            }
            // The condition is false throughout, so only the stop ends the wait. The fourth worker
            // has just asked for it and passes straight through.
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
    // The folder's own %1 has to come out as it is; a second arg() on the finished text would
    // replace it.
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
