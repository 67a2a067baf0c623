/*
 * Builds entries from short record lists, maps them onto an archive of a given size and compares
 * the four totals that indexSums() returns with the expected ones. The header takes 8 bytes and
 * each record 80, so the index ends at 88 with one entry and at 168 with two. Only bytes after
 * that point count as uncovered.
 */
#include "core/archive/indexsums.h"
#include "indexarchives.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(IndexSums)

// What the index of one load adds up to.
class tst_IndexSums final : public QObject
{
    Q_OBJECT

private slots:
    void sums_data();
    void sums();
};

void tst_IndexSums::sums_data()
{
    QTest::addColumn<IndexRecords>("records");
    QTest::addColumn<qint64>("archiveSize");
    QTest::addColumn<IndexSums>("sums");

    QTest::newRow("an empty archive") << IndexRecords{} << qint64(0) << IndexSums{0, 0, 0, 0};
    QTest::newRow("a header alone") << IndexRecords{} << qint64(8) << IndexSums{0, 0, 8, 0};
    QTest::newRow("bytes after an empty index") << IndexRecords{} << qint64(100) << IndexSums{0, 0, 100, 92};
    QTest::newRow("entries side by side to the end")
            << IndexRecords{{"a", 0, 100, 0, 0, 168}, {"b", 0, 32, 0, 0, 268}} << qint64(300)
            << IndexSums{2, 132, 300, 0};
    // Free are 168 to 200, 300 to 400 and 450 to 500.
    QTest::newRow("gaps between, before and after entries")
            << IndexRecords{{"a", 0, 100, 0, 0, 200}, {"b", 0, 50, 0, 0, 400}} << qint64(500)
            << IndexSums{2, 150, 500, 32 + 100 + 50};
    // The entries run from 168 to 268 and from 218 to 318: 200 bytes by size, 150 covered, and 82
    // left up to 400.
    QTest::newRow("overlapping bytes are covered once; the sizes count each")
            << IndexRecords{{"a", 0, 100, 0, 0, 168}, {"b", 0, 100, 0, 0, 218}} << qint64(400)
            << IndexSums{2, 200, 400, 400 - 318};
    QTest::newRow("a range past the end covers up to it; its size counts in full")
            << IndexRecords{{"a", 0, 1000, 0, 0, 200}} << qint64(300) << IndexSums{1, 1000, 300, 200 - 88};
    QTest::newRow("an entry in the index covers none of the bytes after it")
            << IndexRecords{{"a", 0, 10, 0, 0, 8}} << qint64(100) << IndexSums{1, 10, 100, 12};
    QTest::newRow("a negative size counts as none")
            << IndexRecords{{"a", 0, -7, 0, 0, 88}, {"b", 0, 5, 0, 0, 168}} << qint64(200)
            << IndexSums{2, 5, 200, 27};
    // The sizes add up to 4294967294, more than a signed 32-bit number holds, and offset plus size
    // passes that limit too. The range still covers 168 to 200, so nothing is left.
    QTest::newRow("the largest sizes do not wrap")
            << IndexRecords{{"a", 0, 0x7FFFFFFF, 0, 0, 168}, {"b", 0, 0x7FFFFFFF, 0, 0, 168}}
            << qint64(200) << IndexSums{2, qint64(0x7FFFFFFF) * 2, 200, 0};
}

void tst_IndexSums::sums()
{
    QFETCH(IndexRecords, records);
    QFETCH(qint64, archiveSize);
    QFETCH(IndexSums, sums);
    const EntryRecords entries = entryRecords(records);
    const IndexSums found = indexSums(entries, ArchiveMap(entries, archiveSize));
    // Compared one by one, so that a failure shows which total is off.
    QCOMPARE(found.entries, sums.entries);
    QCOMPARE(found.sizes, sums.sizes);
    QCOMPARE(found.archiveSize, sums.archiveSize);
    QCOMPARE(found.uncovered, sums.uncovered);
}

QTEST_GUILESS_MAIN(tst_IndexSums)
#include "tst_indexsums.moc"
