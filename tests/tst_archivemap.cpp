#include "core/archive/archivemap.h"
#include "indexarchives.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// "Entry 1 from 168 to 300", the entry counted from 0 as the map counts it.
QString described(const ArchiveMap::Segment &segment)
{
    static const QString Kinds[] = {u"Index"_s, u"Entry"_s, u"Gap"_s, u"Overlap"_s};
    QString text = Kinds[int(segment.kind)];
    if (segment.entry >= 0)
        text += u' ' + QString::number(segment.entry);
    return text + u" from %1 to %2"_s.arg(segment.begin).arg(segment.end);
}

QStringList described(const std::vector<ArchiveMap::Segment> &segments)
{
    QStringList texts;
    for (const ArchiveMap::Segment &segment : segments)
        texts << described(segment);
    return texts;
}

// An archive of 400 bytes: its index to 168, entry 0 from 168 to 300, entry 1 from 295 to 350
// over its end, and nothing after.
ArchiveMap smallArchive()
{
    return ArchiveMap(entryRecords({{"a", 0, 132, 0, 0, 168}, {"b", 0, 55, 0, 0, 295}}), 400);
}

} // namespace

// The layout of an archive's bytes, and what a strip of pixels shows of it.
class tst_ArchiveMap final : public QObject
{
    Q_OBJECT

private slots:
    void segments_data();
    void segments();
    void pixels_data();
    void pixels();
    void entryPixels_data();
    void entryPixels();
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

void tst_ArchiveMap::pixels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("shows");

    // 40 pixels: 10 bytes each.
    QTest::newRow("the first pixel") << 40 << 0 << u"Index from 0 to 10"_s;
    QTest::newRow("most of it index, some of entry 0") << 40 << 16 << u"Index from 160 to 170"_s;
    QTest::newRow("entry 0") << 40 << 17 << u"Entry 0 from 170 to 180"_s;
    QTest::newRow("an overlap shows wherever one lies")
            << 40 << 29 << u"Overlap 0 from 290 to 300"_s;
    QTest::newRow("entry 1") << 40 << 30 << u"Entry 1 from 300 to 310"_s;
    QTest::newRow("the gap after it") << 40 << 35 << u"Gap from 350 to 360"_s;
    QTest::newRow("the last pixel") << 40 << 39 << u"Gap from 390 to 400"_s;
    // 3 pixels of 133 bytes: the second has 35 of the index and 98 of entry 0.
    QTest::newRow("the kind with the most bytes of the pixel") << 3 << 1 << u"Entry 0 from 133 to 266"_s;
    QTest::newRow("three pixels: the last") << 3 << 2 << u"Overlap 0 from 266 to 400"_s;
    // 800 pixels: 2 for each byte.
    QTest::newRow("pixels wider than bytes: one byte each") << 800 << 335 << u"Index from 167 to 168"_s;
    QTest::newRow("pixels wider than bytes: the next byte") << 800 << 336 << u"Entry 0 from 168 to 169"_s;
    QTest::newRow("pixels wider than bytes: the last byte") << 800 << 799 << u"Gap from 399 to 400"_s;
}

void tst_ArchiveMap::pixels()
{
    QFETCH(int, width);
    QFETCH(int, x);
    QFETCH(QString, shows);
    const std::vector<ArchiveMap::Segment> pixels = smallArchive().pixels(width);
    QCOMPARE(int(pixels.size()), width);
    QCOMPARE(described(pixels[std::size_t(x)]), shows);
}

void tst_ArchiveMap::entryPixels_data()
{
    QTest::addColumn<IndexRecords>("records");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("first");  // -1: none
    QTest::addColumn<int>("last");

    const IndexRecords small = {{"a", 0, 132, 0, 0, 168}, {"b", 0, 55, 0, 0, 295}};
    QTest::newRow("from the pixel its first byte is in") << small << 0 << 40 << 16 << 29;
    QTest::newRow("to the pixel its last byte is in") << small << 1 << 40 << 29 << 34;
    QTest::newRow("pixels wider than bytes: all that show it") << small << 1 << 800 << 590 << 699;
    QTest::newRow("a strip of one pixel") << small << 1 << 1 << 0 << 0;
    QTest::newRow("an entry that covers nothing") << IndexRecords{{"a", 0, 0, 0, 0, 100}} << 0 << 40 << -1 << -1;
    QTest::newRow("an entry past the end") << IndexRecords{{"a", 0, 10, 0, 0, 900}} << 0 << 40 << -1 << -1;
}

void tst_ArchiveMap::entryPixels()
{
    QFETCH(IndexRecords, records);
    QFETCH(int, entry);
    QFETCH(int, width);
    QFETCH(int, first);
    QFETCH(int, last);
    const std::optional<std::pair<int, int>> pixels = ArchiveMap(entryRecords(records), 400).entryPixels(entry, width);
    QCOMPARE(pixels.has_value(), first >= 0);
    if (pixels) {
        QCOMPARE(pixels->first, first);
        QCOMPARE(pixels->second, last);
    }
}

void tst_ArchiveMap::entriesIn()
{
    const ArchiveMap map = smallArchive();
    QCOMPARE(map.entriesIn(0, 168), std::vector<int>{});
    QCOMPARE(map.entriesIn(160, 170), std::vector<int>{0});
    QCOMPARE(map.entriesIn(296, 297), (std::vector<int>{0, 1}));
    QCOMPARE(map.entriesIn(300, 301), std::vector<int>{1});
    QCOMPARE(map.entriesIn(350, 400), std::vector<int>{});
    QCOMPARE(map.entriesIn(0, 400), (std::vector<int>{0, 1}));
}

QTEST_GUILESS_MAIN(tst_ArchiveMap)
#include "tst_archivemap.moc"
