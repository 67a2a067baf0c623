/*
 * Appends blocks of records to an EntryTable and checks how it numbers their columns and which
 * texts it gives back. Numbering starts at 1 and runs on from one append() to the next, while only
 * the entries of the latest block keep their texts; column 0 and older columns give an empty
 * DetailTexts. The EntryRecords that append() returns counts its entries from 0 and maps them to
 * the table's columns.
 */
#include "core/archive/entrytable.h"
#include "recordcases.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// count records named "1", "2", ... in the archive's order.
QByteArray numberedRecords(int count)
{
    ArcWriter writer;
    for (int i = 1; i <= count; ++i)
        writer.record({QByteArray::number(i)});
    // append() takes records without the index header, so the header is cut off.
    return writer.bytes().mid(ArcIndex::HeaderSize);
}

} // namespace

// The entry table over the records of each load: its column numbers and the texts made from
// the records.
class tst_EntryTable final : public QObject
{
    Q_OBJECT

private slots:
    void startsWithColumnZeroOnly();
    void columnsNumberOnAcrossLoads();
    void columnsGiveTheCapturedTexts();
    void onlyTheLastLoadsColumnsHaveTexts();
    void namesDecodedAgainKeepTheirColumns();
};

void tst_EntryTable::startsWithColumnZeroOnly()
{
    const EntryTable table;
    QCOMPARE(table.lastColumn(), 0);
    QCOMPARE(table.column(0), DetailTexts());
}

void tst_EntryTable::columnsNumberOnAcrossLoads()
{
    EntryTable table;
    const EntryRecords first = table.append(numberedRecords(3));
    QCOMPARE(first.count(), 3);
    QCOMPARE(first.column(0), 1);
    QCOMPARE(first.column(2), 3);
    // An empty load is accepted and uses up no column: the next one starts at 4.
    QCOMPARE(table.append(QByteArray()).count(), 0);
    const EntryRecords third = table.append(numberedRecords(2));
    QCOMPARE(third.column(0), 4);
    QCOMPARE(third.column(1), 5);
    QCOMPARE(table.lastColumn(), 5);
}

// Every case of the load's formats, in one load: each entry's texts come from its own record.
void tst_EntryTable::columnsGiveTheCapturedTexts()
{
    EntryTable table;
    table.append(numberedRecords(2));
    const EntryRecords entries =
            table.append(recordCasesArchive().mid(ArcIndex::HeaderSize));
    const std::vector<RecordCase> &cases = recordCases();
    QCOMPARE(entries.count(), int(cases.size()));
    for (int entry = 0; entry < entries.count(); ++entry) {
        const DetailTexts &texts = cases[std::size_t(entry)].texts;
        QCOMPARE(entries.texts(entry), texts);
        QCOMPARE(entries.rowText(entry), texts[FileNameField]);
        // Columns 1 and 2 went to the first load, so entry 0 of this one is column 3.
        QCOMPARE(table.column(entry + 3), texts);
    }
}

void tst_EntryTable::onlyTheLastLoadsColumnsHaveTexts()
{
    EntryTable table;
    table.append(numberedRecords(2));
    table.append(numberedRecords(1000));
    QCOMPARE(table.column(2), DetailTexts());
    QCOMPARE(table.column(3)[FileNameField], u"\\1"_s);
    // The 1000 records follow columns 1 and 2 and so take 3 to 1002; 1003 is one past the last.
    QCOMPARE(table.column(1002)[FileNameField], u"\\1000"_s);
    QCOMPARE(table.column(1003), DetailTexts());
}

// Only the name changes; an earlier load's columns stay empty, and the next load takes the
// next columns.
void tst_EntryTable::namesDecodedAgainKeepTheirColumns()
{
    EntryTable table;
    table.append(numberedRecords(2));
    // In code page 932 the bytes 83 65 and 83 5C are one character each; in 1252 each byte is its
    // own character, and 5C is a backslash.
    const QByteArray records = ArcWriter()
                                       .record({"\x83\x65\x83\x5C", 10, 20, 0x1234, 5, 6})
                                       .bytes()
                                       .mid(ArcIndex::HeaderSize);
    const DetailTexts before = table.append(records, 1252).texts(0);
    QCOMPARE(before[FileNameField], u"\\ƒeƒ\\"_s);

    const EntryRecords after = table.decodeNamesAs(932);
    QCOMPARE(after.namesCodePage(), 932u);
    QCOMPARE(after.column(0), 3);
    // Built from the texts before the change, so that a difference in a field other than the name
    // fails the comparison.
    DetailTexts expected = before;
    expected[FileNameField] = u"\\テソ"_s;
    QCOMPARE(table.column(3), expected);
    QCOMPARE(after.rowText(0), expected[FileNameField]);
    QCOMPARE(table.column(2), DetailTexts());
    QCOMPARE(table.lastColumn(), 3);
    QCOMPARE(table.append(numberedRecords(1)).column(0), 4);
}

QTEST_GUILESS_MAIN(tst_EntryTable)
#include "tst_entrytable.moc"
