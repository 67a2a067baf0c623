/*
 * Checks loadIndex by itself: archives built by ArcWriter are written to a temporary folder and
 * loaded, and the LoadResult and EntryTable that come out are compared with what went in. Rows of
 * the result count from 0, columns of the table from 1, and a table that serves several loads goes
 * on numbering. A truncated archive still yields its count text and its complete rows, so the
 * tests look at those beside the failure.
 */
#include "core/archive/indexload.h"
#include "arcwriter.h"
#include "recordcases.h"
#include "systemerrors.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;

// formats_data puts both types in data columns, which QTest stores and fetches by metatype.
Q_DECLARE_METATYPE(ArcWriter::Record)
Q_DECLARE_METATYPE(DetailTexts)

// The load on its own: from archive bytes to list rows, entry-table columns and the count.
class tst_IndexLoad final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void formats_data();
    void formats();
    void listsEveryRecordInOrder();
    void counts_data();
    void counts();
    void truncated_data();
    void truncated();
    void everyCutListsItsCompleteRecords();
    void unreadable_data();
    void unreadable();
    void noArchiveChosenYet();
    void columnsNumberOnAcrossLoads();
    void namesInAChosenCodePage();

private:
    QString write(const QByteArray &bytes, const QString &name = u"test.arc"_s);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_IndexLoad::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A QVERIFY that fails in init keeps the test function from running, so write has a folder to
    // work in.
    QVERIFY(m_dir->isValid());
}

QString tst_IndexLoad::write(const QByteArray &bytes, const QString &name)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // qFatal, since QVERIFY returns without a value and cannot stand in a function that returns a
    // QString. WriteOnly empties a file left by an earlier call, and file is flushed and closed on
    // leaving the function, before the caller loads the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the test archive");
    return path;
}

void tst_IndexLoad::formats_data()
{
    QTest::addColumn<ArcWriter::Record>("record");
    QTest::addColumn<DetailTexts>("texts");
    for (const RecordCase &recordCase : recordCases())
        QTest::newRow(recordCase.name) << recordCase.record << recordCase.texts;
}

void tst_IndexLoad::formats()
{
    QFETCH(ArcWriter::Record, record);
    QFETCH(DetailTexts, texts);

    const QString path = write(ArcWriter().record(record).bytes());
    EntryTable table;
    const LoadResult result = loadIndex(path, table);

    QVERIFY(!result.failure);
    QCOMPARE(result.countText, u"1"_s);
    QCOMPARE(result.entries.count(), 1);
    QCOMPARE(result.entries.column(0), 1);
    // The same name has to come out of the row's text, the row's detail texts and the column
    // captured in table.
    QCOMPARE(result.entries.rowText(0), texts[FileNameField]);
    QCOMPARE(result.entries.texts(0), texts);
    QCOMPARE(table.column(1), texts);
}

void tst_IndexLoad::listsEveryRecordInOrder()
{
    ArcWriter writer;
    // Out of alphabetical order and with alpha twice, so that a load that sorted or merged its
    // entries would fail.
    const QList<QByteArray> names = {"zeta", "alpha", "mid\\dle", "alpha"};
    for (const QByteArray &name : names)
        writer.entry(name, name);
    const QString path = write(writer.bytes());
    EntryTable table;
    const LoadResult result = loadIndex(path, table);

    QVERIFY(!result.failure);
    QCOMPARE(result.entries.count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(result.entries.rowText(i), u'\\' + QString::fromLatin1(names[i]));
        QCOMPARE(result.entries.column(i), i + 1);
    }
}

void tst_IndexLoad::counts_data()
{
    // The count is a signed 16-bit number, so 0x8000 reads as -32768. A negative count is shown as
    // it is and lists no rows, but is no failure.
    QTest::addColumn<qint16>("count");
    QTest::addColumn<QString>("countText");
    QTest::addColumn<int>("rows");
    QTest::newRow("count 0") << qint16(0) << u"0"_s << 0;
    QTest::newRow("count below the records present") << qint16(2) << u"2"_s << 2;
    QTest::newRow("count 0x8000 is negative") << qint16(-0x8000) << u"-32768"_s << 0;
    QTest::newRow("count 0xFFFF is -1") << qint16(-1) << u"-1"_s << 0;
}

void tst_IndexLoad::counts()
{
    QFETCH(qint16, count);
    QFETCH(QString, countText);
    QFETCH(int, rows);

    // Three records are there whatever the count says: with a count of 2 the third is neither
    // listed nor given a column.
    const QString path = write(ArcWriter().count(count).entry("a", "1").entry("b", "2").entry("c", "3").bytes());
    EntryTable table;
    const LoadResult result = loadIndex(path, table);
    QVERIFY(!result.failure);
    QCOMPARE(result.countText, countText);
    QCOMPARE(result.entries.count(), rows);
    QCOMPARE(table.lastColumn(), rows);
}

void tst_IndexLoad::truncated_data()
{
    // These bytes end with the last record: 8 of header and three records of 80 make 248. One byte
    // less leaves (247 - 8) / 80 = 2 complete records. Cut to 7 bytes, the header is incomplete
    // and the count shown is 0; with all 8 it is 3.
    const QByteArray three = ArcWriter().record({"a"}).record({"b"}).record({"c"}).bytes();
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("countText");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("says");
    QTest::newRow("empty file") << QByteArray() << u"0"_s << 0 << u"0 bytes"_s;
    QTest::newRow("inside the header") << three.left(7) << u"0"_s << 0 << u"7 bytes"_s;
    QTest::newRow("header only") << three.left(8) << u"3"_s << 0 << u"after 0 complete"_s;
    QTest::newRow("last record one byte short")
            << three.chopped(1) << u"3"_s << 2 << u"after 2 complete"_s;
    QTest::newRow("count beyond the records")
            << ArcWriter().count(5).record({"a"}).bytes() << u"5"_s << 1 << u"promises 5"_s;
}

void tst_IndexLoad::truncated()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, countText);
    QFETCH(int, rows);
    QFETCH(QString, says);

    const QString path = write(bytes);
    EntryTable table;
    const LoadResult result = loadIndex(path, table);
    QCOMPARE(result.countText, countText);
    QCOMPARE(result.entries.count(), rows);
    QVERIFY(result.failure);
    QCOMPARE(result.failure->number, int(ArchiveTruncated));
    QVERIFY2(result.failure->description.contains(says), qPrintable(result.failure->description));
}

void tst_IndexLoad::everyCutListsItsCompleteRecords()
{
    const QByteArray whole = ArcWriter().entry("one", "1111").entry("two", "22").entry("three", "3").bytes();
    const QStringList names = {u"\\one"_s, u"\\two"_s, u"\\three"_s};
    // Where a fourth record would start, one past the end of the index. A cut from here on takes
    // only bytes of the entries themselves, which is no failure of the load.
    const qsizetype indexEnd = ArcIndex::recordOffset(3);
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        // All cuts run in one test function, so the label tells which of them failed.
        const QByteArray label = "cut after " + QByteArray::number(cut) + " bytes";
        const QString path = write(whole.left(cut));
        EntryTable table;
        const LoadResult result = loadIndex(path, table);
        // A cut after 100 bytes leaves (100 - 8) / 80 = 1 record, and the 12 bytes of the next are
        // not listed. qMin holds the number to the three in names, as first(complete) must not ask
        // for more.
        const qsizetype complete = cut < ArcIndex::HeaderSize
                ? 0
                : qMin<qsizetype>(3, (cut - ArcIndex::HeaderSize) / ArcIndex::RecordSize);
        QStringList listed;
        for (int entry = 0; entry < result.entries.count(); ++entry)
            listed << result.entries.rowText(entry);
        QVERIFY2(listed == names.first(complete), label.constData());
        // Nothing of a cut record is captured either.
        QVERIFY2(table.lastColumn() == complete, label.constData());
        QVERIFY2(bool(result.failure) == (cut < indexEnd), label.constData());
        if (!result.failure)
            continue;
        QCOMPARE(result.failure->number, int(ArchiveTruncated));
        // Inside the header the count is not known yet, so the message gives the length alone;
        // after it, the message sets the promised 3 against the complete records.
        const QString says = cut < ArcIndex::HeaderSize
                ? u"%1 bytes long and ends inside its 8-byte header"_s.arg(cut)
                : u"promises 3 entries but ends after %1 complete entry records (%2 bytes)"_s
                          .arg(complete).arg(cut);
        QVERIFY2(result.failure->description.contains(says),
                 qPrintable(u"%1: %2"_s.arg(QString::fromLatin1(label), result.failure->description)));
    }
}

void tst_IndexLoad::unreadable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("says");  // before the archive's path
    QTest::newRow("missing file") << u"missing.arc"_s << SystemError::NoSuchFile
                                  << u"The archive "_s;
#ifndef Q_OS_WIN
    // This description begins with the quoted path itself, so nothing is expected before it.
    QTest::newRow("a folder") << u"folder.arc"_s << EISDIR << QString();
    // A named pipe without a writer: the load must not wait for one.
    QTest::newRow("a named pipe") << u"pipe.arc"_s << ESPIPE << u"The archive "_s;
#endif
}

void tst_IndexLoad::unreadable()
{
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(QString, says);
    // Folder and pipe are made for every row, whichever the row opens. This works only because
    // init gives each row an empty folder: mkdir and mkfifo fail on a name that exists.
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder.arc"_s));
#ifndef Q_OS_WIN
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath(u"pipe.arc"_s)).constData(), 0600), 0);
#endif

    const QString path = m_dir->filePath(name);
    EntryTable table;
    const LoadResult result = loadIndex(path, table);
    QCOMPARE(result.countText, u"0"_s);
    QCOMPARE(result.entries.count(), 0);
    QVERIFY(result.failure);
    QCOMPARE(result.failure->number, number);
    // The file in the system's notation, then the system's own words.
    const QString description = result.failure->description;
    QVERIFY2(description.startsWith(says + u'"' + QDir::toNativeSeparators(path) + u'"'),
             qPrintable(description));
    QVERIFY2(description.endsWith(systemSays(number)), qPrintable(description));
}

void tst_IndexLoad::noArchiveChosenYet()
{
    const QString path;
    EntryTable table;
    // An empty path is no failure, unlike the path of a missing file: the count is 0 and the table
    // gets no column.
    const LoadResult result = loadIndex(path, table);
    QCOMPARE(result.countText, u"0"_s);
    QCOMPARE(result.entries.count(), 0);
    QVERIFY(!result.failure);
    QCOMPARE(table.lastColumn(), 0);
}

void tst_IndexLoad::columnsNumberOnAcrossLoads()
{
    const QString path = write(ArcWriter().entry("a", "1").entry("b", "2").entry("c", "3").bytes());
    EntryTable table;
    // Kept by value, as the LoadResult is a temporary that is gone before the second load.
    const DetailTexts first = loadIndex(path, table).entries.texts(0);
    const LoadResult second = loadIndex(path, table);
    QCOMPARE(second.entries.count(), 3);
    // The first load took columns 1 to 3, so the second starts at 4, and as the file is the same,
    // column 4 equals the first load's row 0.
    QCOMPARE(second.entries.column(0), 4);
    QCOMPARE(second.entries.column(1), 5);
    QCOMPARE(second.entries.column(2), 6);
    QCOMPARE(table.column(4), first);
}

// Every text made of a name, the list's row and the entry table's column too, comes through the
// code page the load was given; the 0x5C of a double-byte character is no separator.
void tst_IndexLoad::namesInAChosenCodePage()
{
    // In code page 932 the bytes 83 65 are テ and 83 5C are ソ; only the next 5C is a separator. A
    // load that split the name at the first 5C would tear ソ apart.
    const QString path = write(ArcWriter().entry("\x83\x65\x83\x5C\\a.txt", "1").bytes());
    EntryTable table;
    const LoadResult result = loadIndex(path, table, 932);
    QVERIFY(!result.failure);
    QCOMPARE(result.entries.namesCodePage(), 932u);
    QCOMPARE(result.entries.rowText(0), u"\\テソ\\a.txt"_s);
    QCOMPARE(result.entries.texts(0)[FileNameField], u"\\テソ\\a.txt"_s);
    QCOMPARE(table.column(1)[FileNameField], u"\\テソ\\a.txt"_s);
}

QTEST_GUILESS_MAIN(tst_IndexLoad)
#include "tst_indexload.moc"
