#include "core/archive/maplayout.h"
#include "indexarchives.h"
#include "mapsegments.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// 13268 bytes: the index of 3 entries (248 bytes), a large entry of 10000 bytes, a small one of
// 10, 1000 bytes in no entry, another small one, and 2000 bytes in no entry.
ArchiveMap largeAndSmallEntries()
{
    return ArchiveMap(entryRecords({{"large", 0, 10000, 0, 0, 248}, {"small", 0, 10, 0, 0, 10248},
                                    {"other", 0, 10, 0, 0, 11258}}),
                      13268);
}

double widthOf(const MapLayout &layout, qint64 begin, qint64 end)
{
    return layout.position(end) - layout.position(begin);
}

int pixelsShowing(const MapLayout &layout, int entry)
{
    int count = 0;
    for (const ArchiveMap::Segment &pixel : layout.pixels(0, layout.width()))
        count += pixel.entry == entry;
    return count;
}

} // namespace

// Where an archive's bytes lie on a strip of pixels, and what each pixel shows of them.
class tst_MapLayout final : public QObject
{
    Q_OBJECT

private slots:
    void pixelsInProportionToBytes_data();
    void pixelsInProportionToBytes();
    void entryPixels_data();
    void entryPixels();
    void smallEntriesTakeTheMinimumWidthAndGapsKeepTheirProportion();
    void minimumsShrinkWhereTheyWouldTakeMoreThanHalf();
    void positionsAndBytesAgree();
};

void tst_MapLayout::pixelsInProportionToBytes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("shows");

    // 40 pixels: 10 bytes each.
    QTest::newRow("the first pixel") << 40 << 0 << u"Index from 0 to 10"_s;
    QTest::newRow("most of it index, some of entry 0") << 40 << 16 << u"Index from 160 to 170"_s;
    QTest::newRow("entry 0") << 40 << 17 << u"Entry 0 from 170 to 180"_s;
    QTest::newRow("an overlap shows wherever one lies") << 40 << 29 << u"Overlap 0 from 290 to 300"_s;
    QTest::newRow("entry 1") << 40 << 30 << u"Entry 1 from 300 to 310"_s;
    QTest::newRow("the gap after it") << 40 << 35 << u"Gap from 350 to 360"_s;
    QTest::newRow("the last pixel") << 40 << 39 << u"Gap from 390 to 400"_s;
    // 3 pixels of 133 1/3 bytes: the second has 34 2/3 of the index, 98 2/3 of entry 0, and
    // byte 266 in part.
    QTest::newRow("the kind with the most of the pixel") << 3 << 1 << u"Entry 0 from 133 to 267"_s;
    QTest::newRow("three pixels: the last") << 3 << 2 << u"Overlap 0 from 266 to 400"_s;
    // 800 pixels: 2 for each byte.
    QTest::newRow("pixels wider than bytes: one byte each") << 800 << 335 << u"Index from 167 to 168"_s;
    QTest::newRow("pixels wider than bytes: the next byte") << 800 << 336 << u"Entry 0 from 168 to 169"_s;
    QTest::newRow("pixels wider than bytes: the last byte") << 800 << 799 << u"Gap from 399 to 400"_s;
}

// Without a minimum, every segment is as wide as its bytes.
void tst_MapLayout::pixelsInProportionToBytes()
{
    QFETCH(int, width);
    QFETCH(int, x);
    QFETCH(QString, shows);
    const ArchiveMap map = smallArchiveMap();
    const MapLayout layout(map, width, 0);
    QCOMPARE(layout.width(), width);
    QCOMPARE(int(layout.pixels(0, width).size()), width);
    QCOMPARE(described(layout.pixel(x)), shows);
    QCOMPARE(described(layout.pixels(x, 1)), QStringList{shows});
}

void tst_MapLayout::entryPixels_data()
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

void tst_MapLayout::entryPixels()
{
    QFETCH(IndexRecords, records);
    QFETCH(int, entry);
    QFETCH(int, width);
    QFETCH(int, first);
    QFETCH(int, last);
    const ArchiveMap map(entryRecords(records), 400);
    const std::optional<std::pair<int, int>> pixels = MapLayout(map, width, 0).entryPixels(entry);
    QCOMPARE(pixels.has_value(), first >= 0);
    if (pixels) {
        QCOMPARE(pixels->first, first);
        QCOMPARE(pixels->second, last);
    }
}

void tst_MapLayout::smallEntriesTakeTheMinimumWidthAndGapsKeepTheirProportion()
{
    const ArchiveMap map = largeAndSmallEntries();
    // By their bytes alone, each small entry takes 0.75 pixels: one pixel at most shows it.
    const MapLayout proportional(map, 1000, 0);
    QVERIFY(pixelsShowing(proportional, 1) <= 1);
    QVERIFY(pixelsShowing(proportional, 2) <= 1);

    const MapLayout layout(map, 1000, 4);
    QCOMPARE(layout.position(map.archiveSize()), 1000.0);
    QVERIFY(qFuzzyCompare(widthOf(layout, 10248, 10258), 4.0));
    QVERIFY(qFuzzyCompare(widthOf(layout, 11258, 11268), 4.0));
    QVERIFY(pixelsShowing(layout, 1) >= 3);
    QVERIFY(pixelsShowing(layout, 2) >= 3);
    // The rest at one scale: the gaps to each other and to the large entry as their bytes are.
    const double gap = widthOf(layout, 10258, 11258);
    QVERIFY(qFuzzyCompare(widthOf(layout, 11268, 13268) / gap, 2.0));
    QVERIFY(qFuzzyCompare(widthOf(layout, 248, 10248) / gap, 10.0));
    QVERIFY(qFuzzyCompare(widthOf(layout, 0, 248) / gap, 0.248));
    // Larger than the minimum at that scale, the index keeps its width.
    QVERIFY(widthOf(layout, 0, 248) > 4);
}

// 100 entries of one byte in an archive of 10000 bytes, on 100 pixels: at 4 pixels each they
// would take all of it.
void tst_MapLayout::minimumsShrinkWhereTheyWouldTakeMoreThanHalf()
{
    IndexRecords records;
    for (int i = 0; i < 100; ++i)
        records.push_back({"e", 0, 1, 0, 0, 9000 + 10 * i});
    const ArchiveMap map(entryRecords(records), 10000);
    const MapLayout layout(map, 100, 4);
    // The index and the entries: 101 segments sharing half the strip.
    QVERIFY(qFuzzyCompare(widthOf(layout, 9000, 9001), 50.0 / 101));
    QVERIFY(qFuzzyCompare(layout.position(map.archiveSize()), 100.0));
    // Zoomed in, each takes its minimum again.
    const MapLayout wider(map, 4000, 4);
    QVERIFY(qFuzzyCompare(widthOf(wider, 9000, 9001), 4.0));
    QVERIFY(qFuzzyCompare(widthOf(wider, 9500, 9501), 4.0));
}

void tst_MapLayout::positionsAndBytesAgree()
{
    const ArchiveMap map = largeAndSmallEntries();
    const MapLayout layout(map, 1000, 4);
    for (const qint64 byte : {qint64(0), qint64(247), qint64(248), qint64(5000), qint64(10248),
                              qint64(10257), qint64(11000), qint64(13267)}) {
        QCOMPARE(layout.byteAt(layout.position(byte)), byte);
    }
    QCOMPARE(layout.byteAt(-5), qint64(0));
    QCOMPARE(layout.byteAt(2000), qint64(13267));
    QCOMPARE(MapLayout().width(), 0);
    const ArchiveMap empty;
    QCOMPARE(MapLayout(empty, 100, 4).width(), 0);
}

QTEST_GUILESS_MAIN(tst_MapLayout)
#include "tst_maplayout.moc"
