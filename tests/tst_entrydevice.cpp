/*
 * Checks how one entry of an archive is read as a device: opening it from an offset and a size
 * given as text, reading it in sequence or by position, opening it again later, and reading it
 * under a byte limit and a stop request. init() writes a small archive anew for each test, and
 * open() turns two fields into a device or null. The bounded tests go through bounded() instead,
 * which wraps such a device over a large sparse archive. Both helpers return null on failure, so
 * their callers check the pointer before using it.
 */
#include "arcwriter.h"
#include "extractone.h"
#include "core/platform/paths.h"
#include "core/preview/boundedentrydevice.h"
#include "core/preview/entrydevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The entry as a preview reads it: the range the fields describe, refused where Extract
// refuses it, and read from the archive on demand; and as an image reader reads it, bounded.
class tst_EntryDevice final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void refusedAsExtractRefuses_data();
    void refusedAsExtractRefuses();
    void readsTheEntryAndNothingAround();
    void emptyEntryAtTheArchivesEnd();
    void archiveThatShrinksEndsTheEntryEarly();
    void openedAgainOnlyWhileTheArchiveIsTheSame_data();
    void openedAgainOnlyWhileTheArchiveIsTheSame();

    void boundedReadsTheArchiveABufferAtATime();
    void boundedFailsPastTheLimitSeeksBackIncluded_data();
    void boundedFailsPastTheLimitSeeksBackIncluded();
    void boundedFailsOnceStopIsRequested();

private:
    std::unique_ptr<EntryDevice> open(const QString &offset, const QString &size);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_archive;
};

// Entry "second entry" at offset 173; the archive ends at 185.
void tst_EntryDevice::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_archive = m_dir->filePath(u"game.arc"_s);
    QVERIFY(ArcWriter().entry("a.txt", "first").entry("b.txt", "second entry").writeTo(m_archive));
    // 8 bytes, then 80 for each of the two entries, then the contents, 5 + 12 = 17. The contents
    // start at 168, so the second entry starts at 168 + 5 = 173. The literal offsets in the tests
    // rest on this layout.
    QCOMPARE(QFileInfo(m_archive).size(), 8 + 2 * 80 + 17);
}

std::unique_ptr<EntryDevice> tst_EntryDevice::open(const QString &offset, const QString &size)
{
    // No stamp of a listed archive is given here, so the archive is opened as it stands. A failure
    // is printed, since the caller sees only null.
    auto opened = EntryDevice::openEntry(m_archive, std::nullopt, offset, size);
    if (const Failure *failure = std::get_if<Failure>(&opened)) {
        qWarning("%s", qPrintable(failureMessage(*failure)));
        return nullptr;
    }
    return std::move(std::get<std::unique_ptr<EntryDevice>>(opened));
}

void tst_EntryDevice::refusedAsExtractRefuses_data()
{
    QTest::addColumn<QString>("archive");  // below the temporary folder
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("number");  // 0: a number of the system's
    QTest::addColumn<bool>("changed");  // the archive was rewritten after it was listed

    QTest::newRow("offset not a number") << u"game.arc"_s << u"abc"_s << u"5"_s << int(FieldNotANumber) << false;
    QTest::newRow("empty fields, as after a load")
            << u"game.arc"_s << QString() << QString() << int(FieldNotANumber) << false;
    QTest::newRow("size not a number") << u"game.arc"_s << u"173"_s << u"5x"_s << int(FieldNotANumber) << false;
    QTest::newRow("negative offset") << u"game.arc"_s << u"-2"_s << u"5"_s << int(FieldNegative) << false;
    QTest::newRow("negative size") << u"game.arc"_s << u"173"_s << u"-1"_s << int(FieldNegative) << false;
    // 4294967296 is 2^32, one more than 32 bits can hold.
    QTest::newRow("size outside 32 bits")
            << u"game.arc"_s << u"173"_s << u"4294967296"_s << int(FieldOutOfRange) << false;
    // 173 + 13 = 186, one more than the archive's 185 bytes.
    QTest::newRow("one byte past the end") << u"game.arc"_s << u"173"_s << u"13"_s << int(RangePastEnd) << false;
    // Size 0 does not excuse an offset of 186; 185 is still accepted, as
    // emptyEntryAtTheArchivesEnd() shows.
    QTest::newRow("offset past the end, size 0")
            << u"game.arc"_s << u"186"_s << u"0"_s << int(RangePastEnd) << false;
    QTest::newRow("archive missing: the system's error") << u"gone.arc"_s << u"0"_s << u"1"_s << 0 << false;
    QTest::newRow("archive changed since it was listed")
            << u"game.arc"_s << u"173"_s << u"12"_s << int(ArchiveChanged) << true;
}

void tst_EntryDevice::refusedAsExtractRefuses()
{
    QFETCH(QString, archive);
    QFETCH(QString, offset);
    QFETCH(QString, size);
    QFETCH(int, number);
    QFETCH(bool, changed);

    const QString path = m_dir->filePath(archive);
    std::optional<FileStamp> listed;
    if (changed) {
        InputFile file;
        FileStamp stamp;
        // Both calls return a value that tests true on failure, hence the negations.
        QVERIFY(!file.open(fileSystemPath(path)) && !file.stamp(stamp));
        listed = stamp;
        // The archive itself is left alone: shifting the listed time by one is enough for the two
        // stamps to differ.
        listed->modified -= 1;
    }
    auto opened = EntryDevice::openEntry(path, listed, offset, size);
    QVERIFY(std::holds_alternative<Failure>(opened));
    const Failure failure = std::get<Failure>(opened);
    // The number for a missing file comes from the system, so it is checked by its range and not
    // by its value.
    if (number)
        QCOMPARE(failure.number, number);
    else
        QVERIFY(failure.number > 0 && failure.number < ArchiveTruncated);

    const QString output = m_dir->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(output));
    // The same path, stamp and fields go to the extraction. The whole message has to match, not
    // just the number, so a change to the checks or the wording on one side alone fails here.
    const ExtractOutcome extracted = extractOne(
            {.archivePath = path, .listedArchive = listed, .outputFolder = output, .programFolder = output},
            {u"\\b.txt"_s, offset, size});
    QVERIFY(std::holds_alternative<Failure>(extracted));
    QCOMPARE(failureMessage(failure), failureMessage(std::get<Failure>(extracted)));
}

void tst_EntryDevice::readsTheEntryAndNothingAround()
{
    const std::unique_ptr<EntryDevice> entry = open(u"173"_s, u"12"_s);
    QVERIFY(entry);
    QCOMPARE(entry->archiveOffset(), 173);
    QCOMPARE(entry->size(), 12);
    QVERIFY(entry->isOpen() && entry->isReadable() && !entry->isWritable());
    QCOMPARE(entry->readAll(), "second entry");
    QVERIFY(entry->atEnd());
    QVERIFY(entry->seek(7));
    QCOMPARE(entry->read(100), "entry");

    char bytes[8];
    // readAt() takes its own position, counted from the start of the entry, and tells through got
    // how many bytes it read. The 99 would show if got were left unset.
    std::size_t got = 99;
    QVERIFY(!entry->readAt(2, bytes, got));
    QCOMPARE(QByteArray(bytes, qsizetype(got)), "cond ent");
    // From 10, only 2 of the 12 bytes are left. A short read is no failure, and neither is the
    // read at 12, which gives 0 bytes.
    QVERIFY(!entry->readAt(10, bytes, got));
    QCOMPARE(QByteArray(bytes, qsizetype(got)), "ry");
    QVERIFY(!entry->readAt(12, bytes, got));
    QCOMPARE(got, 0u);
    QCOMPARE(entry->write("x"), -1);
}

void tst_EntryDevice::emptyEntryAtTheArchivesEnd()
{
    const std::unique_ptr<EntryDevice> entry = open(u"185"_s, u"0"_s);
    QVERIFY(entry);
    QCOMPARE(entry->size(), 0);
    QCOMPARE(entry->readAll(), QByteArray());
}

void tst_EntryDevice::archiveThatShrinksEndsTheEntryEarly()
{
    const std::unique_ptr<EntryDevice> entry = open(u"173"_s, u"12"_s);
    QVERIFY(entry);
    // 179 - 173 leaves 6 of the 12 bytes. The device is already open, so size() keeps saying 12
    // while the reads end early without a failure.
    QVERIFY(QFile::resize(m_archive, 179));

    char bytes[12];
    std::size_t got = 0;
    QVERIFY(!entry->readAt(0, bytes, got));
    QCOMPARE(QByteArray(bytes, qsizetype(got)), "second");
    QCOMPARE(entry->size(), 12);
    QCOMPARE(entry->readAll(), "second");
}

void tst_EntryDevice::openedAgainOnlyWhileTheArchiveIsTheSame_data()
{
    QTest::addColumn<QByteArray>("rewrittenWith");  // empty: left alone
    QTest::newRow("the same archive") << QByteArray();
    // The contents have the same lengths as before, 5 and 12, so the file again has 185 bytes and
    // its size cannot give the change away.
    QTest::newRow("rewritten since, to the same length")
            << ArcWriter().entry("a.txt", "FIRST").entry("b.txt", "SECOND ENTRY").bytes();
}

void tst_EntryDevice::openedAgainOnlyWhileTheArchiveIsTheSame()
{
    QFETCH(QByteArray, rewrittenWith);

    const std::unique_ptr<EntryDevice> entry = open(u"173"_s, u"12"_s);
    QVERIFY(entry);
    if (!rewrittenWith.isEmpty()) {
        QFile file(m_archive);
        // ReadWrite does not truncate, so the bytes are overwritten in place in the same file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(rewrittenWith), 185);
        // Seen by the stamp even where the file system's clock is coarse.
        QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(5),
                                 QFileDevice::FileModificationTime));
    }

    auto again = EntryDevice::openAgain(entry->place());
    if (!rewrittenWith.isEmpty()) {
        QVERIFY(std::holds_alternative<Failure>(again));
        QCOMPARE(std::get<Failure>(again).number, int(ArchiveChanged));
        return;
    }
    QVERIFY(std::holds_alternative<std::unique_ptr<EntryDevice>>(again));
    EntryDevice &other = *std::get<std::unique_ptr<EntryDevice>>(again);
    QCOMPARE(other.archiveOffset(), 173);
    // Moves the first device before the second reads to its end. Each must keep its own position
    // for the last read to give the 5 bytes from 7 on.
    QVERIFY(entry->seek(7));
    QCOMPARE(other.readAll(), "second entry");
    QCOMPARE(entry->read(5), "entry");
}

namespace {

// The entry at offset 88 of a sparse archive of 1 MiB of zeros, bounded.
std::unique_ptr<BoundedEntryDevice> bounded(const QTemporaryDir &dir, qint64 limit,
                                            std::stop_token stop = {})
{
    const QString path = dir.filePath(u"zeros.arc"_s);
    if (!writeSparseArchive(path, "zeros", 1 << 20))
        return nullptr;
    // With a single entry the contents start at 8 + 80 = 88.
    auto opened = EntryDevice::openEntry(path, std::nullopt, u"88"_s, QString::number(1 << 20));
    if (!std::holds_alternative<std::unique_ptr<EntryDevice>>(opened))
        return nullptr;
    return std::make_unique<BoundedEntryDevice>(
            std::move(std::get<std::unique_ptr<EntryDevice>>(opened)), limit, std::move(stop));
}

} // namespace

// A reader that takes a byte or a line at a time does not read the archive for each.
void tst_EntryDevice::boundedReadsTheArchiveABufferAtATime()
{
    // A limit of 1 GiB is out of reach for an entry of 1 MiB, so only the buffering is tested.
    const auto entry = bounded(*m_dir, qint64(1) << 30);
    QVERIFY(entry);
    QCOMPARE(entry->size(), 1 << 20);
    char byte = 1;
    for (int i = 0; i < 1000; ++i)
        QVERIFY(entry->getChar(&byte) && byte == 0);
    char line[300];
    // Zeros hold no line end, so readLine() fills the array but for its final null: 299 bytes.
    // With the 1000 before, that makes the 1299 below.
    QCOMPARE(entry->readLine(line, sizeof line), qint64(sizeof line - 1));
    QVERIFY(entry->bytesRead() >= 1299);
    // bytesRead() counts what was taken from the archive, which with buffering may be more than
    // was handed out; 64 KiB is still far below the entry's 1 MiB.
    QVERIFY(entry->bytesRead() <= 64 << 10);
    QVERIFY(!entry->limitReached());
}

void tst_EntryDevice::boundedFailsPastTheLimitSeeksBackIncluded_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("firstRead");
    QTest::addColumn<qint64>("afterSeekBack");  // -1: fails
    QTest::newRow("one read to the limit, then nothing more") << qint64(5000) << qint64(5000) << qint64(-1);
    QTest::newRow("all of it in one read: cut at the limit")
            << qint64(300000) << qint64(300000) << qint64(-1);
    // Two passes of 1 MiB add up to 2 MiB, below the limit of 3 MiB. Seeking back does not take
    // bytes off the count.
    QTest::newRow("within the limit twice") << qint64(3 << 20) << qint64(1 << 20) << qint64(1 << 20);
}

void tst_EntryDevice::boundedFailsPastTheLimitSeeksBackIncluded()
{
    QFETCH(qint64, limit);
    QFETCH(qint64, firstRead);
    QFETCH(qint64, afterSeekBack);

    const auto entry = bounded(*m_dir, limit);
    QVERIFY(entry);
    QCOMPARE(entry->readAll().size(), firstRead);
    QCOMPARE(entry->bytesRead(), firstRead);
    QVERIFY(entry->seek(0));
    // The -1 of the table stands for a failed read, which read() returns as an empty array, so it
    // is compared as size 0.
    QCOMPARE(entry->read(1 << 20).size(), std::max<qint64>(0, afterSeekBack));
    QCOMPARE(entry->limitReached(), afterSeekBack < 0);
    QVERIFY(entry->bytesRead() <= limit);
    if (afterSeekBack < 0) {
        char byte;
        QVERIFY(!entry->getChar(&byte));
    }
}

void tst_EntryDevice::boundedFailsOnceStopIsRequested()
{
    std::stop_source stop;
    const auto entry = bounded(*m_dir, qint64(1) << 30, stop.get_token());
    QVERIFY(entry);
    char byte;
    QVERIFY(entry->getChar(&byte));
    const qint64 buffered = entry->bytesRead();
    stop.request_stop();
    QVERIFY(entry->stopRequested());
    // Reading began at 0, so the count is also the position just after the last buffered byte. A
    // read from there cannot be served from the buffer and has to meet the stop.
    QVERIFY(entry->seek(buffered));
    QCOMPARE(entry->read(16), QByteArray());
    QCOMPARE(entry->readAll(), QByteArray());
    QCOMPARE(entry->bytesRead(), buffered);
    // A stop is told by stopRequested() and is reported neither as the limit nor as a failure.
    QVERIFY(!entry->limitReached());
    QVERIFY(!entry->failure());
}

QTEST_GUILESS_MAIN(tst_EntryDevice)
#include "tst_entrydevice.moc"
