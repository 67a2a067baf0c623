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
    void failingEntriesDoNotStopTheOthers();
    void reportNamesTheFirstFewAndCountsTheRest();
    void cancelKeepsFinishedEntriesAndNoPartialOne();
    void cancelAfterAFailureIsReportedWithIt();
    void archiveThatCannotBeOpenedIsReportedOnce();
    void archiveChangedDuringTheRunStopsTheEntriesAfter();
    void extractedTextSaysHowManyAndWhere_data();
    void extractedTextSaysHowManyAndWhere();

private:
    // Loads bytes as an archive; returns the texts of its rows.
    std::vector<EntryTexts> load(const ArcWriter &writer);
    ExtractionPlaces places() const;
    QByteArray contents(const QString &relative) const;
    QString written(int count) const { return extractedText(count, m_program); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;
    QString m_archive;
};

void tst_ExtractEntries::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_dir->path()).mkdir(u"program"_s));
    m_program = m_dir->filePath(u"program"_s);
    m_archive = m_dir->filePath(u"game.arc"_s);
}

std::vector<EntryTexts> tst_ExtractEntries::load(const ArcWriter &writer)
{
    if (!writer.writeTo(m_archive))
        qFatal("cannot write the test archive");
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
                                                   {.stop = sink.stop.get_token(), .sink = &sink});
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
                                                   {.stop = sink.stop.get_token(), .sink = &sink});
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
void tst_ExtractEntries::archiveChangedDuringTheRunStopsTheEntriesAfter()
{
    const std::vector<EntryTexts> entries = load(
            ArcWriter().entry("a.txt", "a").entry("b.txt", "b").entry("c.txt", "c").entry("d.txt", "d"));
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
    const ExtractionResult result = extractEntries(listedPlaces, entries, {.sink = &sink});
    QCOMPARE(result.writtenCount, 1);
    QCOMPARE(result.failures.size(), 1u);
    QCOMPARE(result.untriedCount, 2);
    QCOMPARE(dirListing(m_program), QStringList{u"a.txt"_s});

    const QStringList lines = extractionFailure(result, 4, m_program)->description.split(u"\r\n"_s);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], u"3 of 4 entries could not be extracted:"_s);
    QVERIFY2(lines[1].startsWith(u"\\b.txt: error %1, "_s.arg(int(ArchiveChanged))), qPrintable(lines[1]));
    QCOMPARE(lines[2], u"The last failure would meet every entry after it: the 2 after it were not tried."_s);
    QCOMPARE(lines[3], written(1));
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
