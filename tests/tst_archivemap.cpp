#include "core/archive/archivemap.h"
#include "indexarchives.h"
#include "mapsegments.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The layout of an archive's bytes.
class tst_ArchiveMap final : public QObject
{
    Q_OBJECT

private slots:
    void segments_data();
    void segments();
    void entryBytes();
    void entriesIn();
};

void tst_ArchiveMap::segments_data()
{
    QTest::addColumn<IndexRecords>("records");
    QTest::addColumn<qint64>("archiveSize");
    QTest::addColumn<QStringList>("segments");

    QTest::newRow("an empty archive") << IndexRecords{} << qint64(0) << QStringList();
    QTest::newRow("a header alone") << IndexRecords{} << qint64(8) << QStringList{u"Index from 0 to 8"_s};
    QTest::newRow("an archive that ends in its index")
            << IndexRecords{{"a"}, {"b"}} << qint64(100) << QStringList{u"Index from 0 to 100"_s};
    QTest::newRow("entries, a gap between, an overlap, a gap at the end")
            << IndexRecords{{"a", 0, 200, 0, 0, 248}, {"b", 0, 100, 0, 0, 500}, {"c", 0, 150, 0, 0, 550}}
            << qint64(1000)
            << QStringList{u"Index from 0 to 248"_s, u"Entry 0 from 248 to 448"_s, u"Gap from 448 to 500"_s,
                           u"Entry 1 from 500 to 550"_s, u"Overlap 1 from 550 to 600"_s,
                           u"Entry 2 from 600 to 700"_s, u"Gap from 700 to 1000"_s};
    QTest::newRow("entries side by side stay apart")
            << IndexRecords{{"a", 0, 10, 0, 0, 168}, {"b", 0, 10, 0, 0, 178}} << qint64(188)
            << QStringList{u"Index from 0 to 168"_s, u"Entry 0 from 168 to 178"_s,
                           u"Entry 1 from 178 to 188"_s};
    QTest::newRow("three deep: an overlap names the entry that ends first")
            << IndexRecords{{"a", 0, 200, 0, 0, 248}, {"b", 0, 100, 0, 0, 280}, {"c", 0, 10, 0, 0, 300}}
            << qint64(448)
            << QStringList{u"Index from 0 to 248"_s, u"Entry 0 from 248 to 280"_s,
                           u"Overlap 1 from 280 to 300"_s, u"Overlap 2 from 300 to 310"_s,
                           u"Overlap 1 from 310 to 380"_s, u"Entry 0 from 380 to 448"_s};
    QTest::newRow("an entry over the index shows as the entry")
            << IndexRecords{{"a", 0, 100, 0, 0, 50}} << qint64(200)
            << QStringList{u"Index from 0 to 50"_s, u"Entry 0 from 50 to 150"_s, u"Gap from 150 to 200"_s};
    QTest::newRow("ranges end at the archive's end")
            << IndexRecords{{"a", 0, 5000, 0, 0, 88}, {"past", 0, 10, 0, 0, 400}} << qint64(168 + 100)
            << QStringList{u"Index from 0 to 88"_s, u"Entry 0 from 88 to 268"_s};
    QTest::newRow("negative and empty ranges cover nothing")
            << IndexRecords{{"a", 0, -1, 0, 0, 248}, {"b", 0, 10, 0, 0, -1}, {"c", 0, 0, 0, 0, 248}}
            << qint64(300) << QStringList{u"Index from 0 to 248"_s, u"Gap from 248 to 300"_s};
}

void tst_ArchiveMap::segments()
{
    QFETCH(IndexRecords, records);
    QFETCH(qint64, archiveSize);
    QFETCH(QStringList, segments);
    const ArchiveMap map(entryRecords(records), archiveSize);
    QCOMPARE(described(map.segments()), segments);
}

void tst_ArchiveMap::entryBytes()
{
    const ArchiveMap map(entryRecords({{"a", 0, 132, 0, 0, 168}, {"b", 0, 55, 0, 0, 380},
                                       {"empty", 0, 0, 0, 0, 200}, {"negative", 0, 10, 0, 0, -1},
                                       {"past", 0, 10, 0, 0, 400}}),
                         400);
    QCOMPARE(map.entryBytes(0), (std::optional<std::pair<qint64, qint64>>({168, 300})));
    // Up to the archive's end.
    QCOMPARE(map.entryBytes(1), (std::optional<std::pair<qint64, qint64>>({380, 400})));
    QCOMPARE(map.entryBytes(2), std::nullopt);
    QCOMPARE(map.entryBytes(3), std::nullopt);
    QCOMPARE(map.entryBytes(4), std::nullopt);
    QCOMPARE(map.entryBytes(5), std::nullopt);
}

void tst_ArchiveMap::entriesIn()
{
    const ArchiveMap map = smallArchiveMap();
    QCOMPARE(map.entriesIn(0, 168), std::vector<int>{});
    QCOMPARE(map.entriesIn(160, 170), std::vector<int>{0});
    QCOMPARE(map.entriesIn(296, 297), (std::vector<int>{0, 1}));
    QCOMPARE(map.entriesIn(300, 301), std::vector<int>{1});
    QCOMPARE(map.entriesIn(350, 400), std::vector<int>{});
    QCOMPARE(map.entriesIn(0, 400), (std::vector<int>{0, 1}));
}

QTEST_GUILESS_MAIN(tst_ArchiveMap)
#include "tst_archivemap.moc"
