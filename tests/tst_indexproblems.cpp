/*
 * Checks the text that IndexProblems gives each entry of an index: negative numbers, bytes past
 * the archive's end or shared with others, refused names, and names that clash on extraction. A
 * data row holds the records, the archive's size and one expected text per entry, empty where
 * nothing is wrong. In a record the size is the third value and the offset the last. Texts number
 * the entries from 1, calls from 0. One test function runs every row and compares all its texts at
 * once.
 */
#include "core/archive/indexproblems.h"
#include "indexarchives.h"
#include "messages.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The index of 2 entries ends at byte 168; of 3, at 248.
QString pastEnd(qint64 end, qint64 archiveSize)
{
    // end is the first byte behind the range, so an end equal to the archive's size is still
    // within.
    return u"Its bytes end at byte %1, past the end of the archive, which holds %2 bytes."_s.arg(end).arg(
            archiveSize);
}

QString overlaps(int number, const QString &name)
{
    return u"Its bytes overlap those of entry %1, \"%2\"."_s.arg(number).arg(name);
}

QString overlapsIndex(qint64 lastByte)
{
    // lastByte is inclusive: an index of 8 + 2 * 80 = 168 bytes is bytes 0 to 167.
    return u"Its bytes overlap the archive's index (bytes 0 to %1)."_s.arg(lastByte);
}

QString sameFile(int number, const QString &name)
{
    return u"It names the same file as entry %1, \"%2\", which it replaces when both are extracted."_s
            .arg(number)
            .arg(name);
}

QString refused(const QString &name, const QString &why)
{
    // Name and reason go in by one arg call, so that a percent sign and digit inside the name are
    // not filled in as a place marker.
    return u"The name \"%1\" is refused: %2."_s.arg(name, why);
}

} // namespace

// What the problem finder says of each entry of an index.
class tst_IndexProblems final : public QObject
{
    Q_OBJECT

private slots:
    void problems_data();
    void problems();
};

void tst_IndexProblems::problems_data()
{
    QTest::addColumn<IndexRecords>("records");
    QTest::addColumn<qint64>("archiveSize");
    QTest::addColumn<QStringList>("texts");  // by entry; empty for none

    QTest::newRow("an empty archive") << IndexRecords{} << qint64(0) << QStringList();
    // Both limits are allowed: a starts at 168, right where the index of two entries ends, and b
    // ends at 300 + 50 = 350, the archive's size.
    QTest::newRow("entries side by side, a gap between, up to the end")
            << IndexRecords{{"a", 0, 100, 0, 0, 168}, {"b", 0, 50, 0, 0, 300}} << qint64(350)
            << QStringList{QString(), QString()};

    QTest::newRow("one byte past the end")
            << IndexRecords{{"a", 0, 100, 0, 0, 168}, {"b", 0, 51, 0, 0, 300}} << qint64(350)
            << QStringList{QString(), pastEnd(351, 350)};
    // An empty entry ends at its own offset: 200 is within an archive of 200 bytes, 201 in the
    // next row is not.
    QTest::newRow("an empty entry at the end is within")
            << IndexRecords{{"a", 0, 0, 0, 0, 200}} << qint64(200) << QStringList{QString()};
    QTest::newRow("an empty entry after the end is past it, as Extract sees it")
            << IndexRecords{{"a", 0, 0, 0, 0, 201}} << qint64(200) << QStringList{pastEnd(201, 200)};
    // The expected end, 4294967294, needs 64 bits; in signed 32-bit numbers the sum would wrap to
    // -2.
    QTest::newRow("the largest offset and size: their sum does not wrap")
            << IndexRecords{{"a", 0, 0x7FFFFFFF, 0, 0, 0x7FFFFFFF}} << qint64(100)
            << QStringList{pastEnd(qint64(0x7FFFFFFF) * 2, 100)};

    // Ten bytes from -1 would reach into the index, but no overlap is reported beside the negative
    // offset.
    QTest::newRow("a negative offset")
            << IndexRecords{{"a", 0, 10, 0, 0, -1}} << qint64(1000)
            << QStringList{u"Its offset is negative."_s};
    // The offset of 2000 lies behind the archive's 1000 bytes, yet only the size, the lowest value
    // of a qint32, is reported.
    QTest::newRow("a negative size, never past the end")
            << IndexRecords{{"a", 0, qint32(0x80000000), 0, 0, 2000}} << qint64(1000)
            << QStringList{u"Its size is negative."_s};
    QTest::newRow("both negative")
            << IndexRecords{{"a", 0, -5, 0, 0, -5}} << qint64(1000)
            << QStringList{u"Its offset is negative. Its size is negative."_s};

    // The last byte of a is 267, where b begins. An overlap is told on both sides, each naming the
    // other.
    QTest::newRow("two ranges that share one byte name each other")
            << IndexRecords{{"a", 0, 100, 0, 0, 168}, {"b", 0, 100, 0, 0, 267}} << qint64(400)
            << QStringList{overlaps(2, u"\\b"_s), overlaps(1, u"\\a"_s)};
    // inner is entry 1 although its offset is the higher one: the numbers follow the index, not
    // the offsets.
    QTest::newRow("one range inside another, the inner one listed first")
            << IndexRecords{{"inner", 0, 10, 0, 0, 200}, {"outer", 0, 100, 0, 0, 168}} << qint64(400)
            << QStringList{overlaps(2, u"\\outer"_s), overlaps(1, u"\\inner"_s)};
    // x is 260 to 269 and y 300 to 309, both within outer's 248 to 347 but clear of each other, so
    // neither names the other.
    QTest::newRow("two ranges inside a third: it names both, each names the one it lies in")
            << IndexRecords{{"outer", 0, 100, 0, 0, 248}, {"x", 0, 10, 0, 0, 260},
                            {"y", 0, 10, 0, 0, 300}}
            << qint64(400)
            << QStringList{u"Its bytes overlap those of entry 2, \"\\x\" and entry 3, \"\\y\"."_s,
                           overlaps(1, u"\\outer"_s), overlaps(1, u"\\outer"_s)};
    // late begins at 1200, well after short ended but before long ends at 1248. Comparing each
    // range only with its neighbour by offset would miss that pair.
    QTest::newRow("a range after a long one that covers the ranges between")
            << IndexRecords{{"long", 0, 1000, 0, 0, 248}, {"short", 0, 10, 0, 0, 300},
                            {"late", 0, 10, 0, 0, 1200}}
            << qint64(2000)
            << QStringList{u"Its bytes overlap those of entry 2, \"\\short\" and entry 3, \"\\late\"."_s,
                           overlaps(1, u"\\long"_s), overlaps(1, u"\\long"_s)};
    QTest::newRow("the same range twice")
            << IndexRecords{{"a", 0, 10, 0, 0, 168}, {"b", 0, 10, 0, 0, 168}} << qint64(400)
            << QStringList{overlaps(2, u"\\b"_s), overlaps(1, u"\\a"_s)};
    // The offset 200 is inside a's 168 to 267, but a size of 0 holds no byte to share.
    QTest::newRow("empty ranges share no bytes")
            << IndexRecords{{"a", 0, 100, 0, 0, 168}, {"empty", 0, 0, 0, 0, 200}} << qint64(400)
            << QStringList{QString(), QString()};
    QTest::newRow("negative ranges share no bytes")
            << IndexRecords{{"a", 0, -1, 0, 0, 168}, {"b", 0, 100, 0, 0, 200}} << qint64(400)
            << QStringList{u"Its size is negative."_s, QString()};
    // By offset the others are a at 500, b at 600 and c at 900, hence entries 3, 4 and 2. after
    // starts at 408 + 1000 = 1408, the first byte behind long, and shares none.
    QTest::newRow("a range over three others names each of them, in the order of their offsets")
            << IndexRecords{{"long", 0, 1000, 0, 0, 408}, {"c", 0, 10, 0, 0, 900},
                            {"a", 0, 10, 0, 0, 500}, {"b", 0, 10, 0, 0, 600},
                            {"after", 0, 10, 0, 0, 1408}}
            << qint64(2000)
            << QStringList{u"Its bytes overlap those of entry 3, \"\\a\", entry 4, \"\\b\" and "
                           u"entry 2, \"\\c\"."_s,
                           overlaps(1, u"\\long"_s), overlaps(1, u"\\long"_s),
                           overlaps(1, u"\\long"_s), QString()};
    // Each range is 100 bytes long and starts one byte after the one before, so each of the five
    // overlaps the four others. The first three by offset are named and the last is counted: for w
    // that is v, at 452.
    QTest::newRow("past three, the others are counted: those met before first")
            << IndexRecords{{"w", 0, 100, 0, 0, 448}, {"x", 0, 100, 0, 0, 449},
                            {"y", 0, 100, 0, 0, 450}, {"z", 0, 100, 0, 0, 451},
                            {"v", 0, 100, 0, 0, 452}}
            << qint64(1000)
            << QStringList{u"Its bytes overlap those of entry 2, \"\\x\", entry 3, \"\\y\", "
                           u"entry 4, \"\\z\" and 1 more entry."_s,
                           u"Its bytes overlap those of entry 1, \"\\w\", entry 3, \"\\y\", "
                           u"entry 4, \"\\z\" and 1 more entry."_s,
                           u"Its bytes overlap those of entry 1, \"\\w\", entry 2, \"\\x\", "
                           u"entry 4, \"\\z\" and 1 more entry."_s,
                           u"Its bytes overlap those of entry 1, \"\\w\", entry 2, \"\\x\", "
                           u"entry 3, \"\\y\" and 1 more entry."_s,
                           u"Its bytes overlap those of entry 1, \"\\w\", entry 2, \"\\x\", "
                           u"entry 3, \"\\y\" and 1 more entry."_s};
    // d covers 1300 to 1599. b ends where a begins, at 1400, and a where c begins, at 1500, so
    // these three do not name each other. d names b, a and c, and counts e, whose only byte is
    // 1599. That byte lies in c as well, so c and e name each other after d.
    QTest::newRow("ranges that end where another begins share no bytes; the count leaves them out")
            << IndexRecords{{"a", 0, 100, 0, 0, 1400}, {"b", 0, 100, 0, 0, 1300},
                            {"c", 0, 100, 0, 0, 1500}, {"d", 0, 300, 0, 0, 1300},
                            {"e", 0, 1, 0, 0, 1599}}
            << qint64(2000)
            << QStringList{overlaps(4, u"\\d"_s), overlaps(4, u"\\d"_s),
                           u"Its bytes overlap those of entry 4, \"\\d\" and entry 5, \"\\e\"."_s,
                           u"Its bytes overlap those of entry 2, \"\\b\", entry 1, \"\\a\", "
                           u"entry 3, \"\\c\" and 1 more entry."_s,
                           u"Its bytes overlap those of entry 4, \"\\d\" and entry 3, \"\\c\"."_s};

    // Byte 167 is the last of an index of two entries; the rest of the range lies behind it.
    QTest::newRow("a range over the index, by one byte")
            << IndexRecords{{"a", 0, 10, 0, 0, 167}, {"b", 0, 10, 0, 0, 200}} << qint64(400)
            << QStringList{overlapsIndex(167), QString()};
    // With one entry the index ends at byte 8 + 80 - 1 = 87, its header included.
    QTest::newRow("a range at the archive's start, over the header")
            << IndexRecords{{"a", 0, 4, 0, 0, 0}} << qint64(400) << QStringList{overlapsIndex(87)};
    QTest::newRow("an empty range in the index shares no bytes")
            << IndexRecords{{"a", 0, 0, 0, 0, 10}} << qint64(400) << QStringList{QString()};
    QTest::newRow("a range right behind the index")
            << IndexRecords{{"a", 0, 10, 0, 0, 88}} << qint64(400) << QStringList{QString()};
    // The shared bytes, 900 to 909, lie past the archive's 400, and the overlap is still reported,
    // after the sentence about the end.
    QTest::newRow("ranges past the end overlap as well")
            << IndexRecords{{"a", 0, 1000, 0, 0, 168}, {"b", 0, 10, 0, 0, 900}} << qint64(400)
            << QStringList{pastEnd(1168, 400) + u' ' + overlaps(2, u"\\b"_s),
                           pastEnd(910, 400) + u' ' + overlaps(1, u"\\a"_s)};

    // In the rows on names the entries are empty and stand at 100, the archive's size, so that
    // neither end nor overlap is reported and the text comes from the name alone. With two or more
    // entries 100 lies within the index, but an empty range shares no byte of it.
    QTest::newRow("a name with a parent: the refusal's own words")
            << IndexRecords{{"..\\x.bin", 0, 0, 0, 0, 100}} << qint64(100)
            << QStringList{refused(u"\\..\\x.bin"_s, u"its \"..\" "_s + Says::LeadsOut)};
    QTest::newRow("a name that names a folder")
            << IndexRecords{{"maps\\", 0, 0, 0, 0, 100}} << qint64(100)
            << QStringList{refused(u"\\maps\\"_s, u"it "_s + Says::NamesAFolder)};
    // The tab is shown as [U+0009] in the quoted name, and the reason gives the same code.
    QTest::newRow("a name with a control character, named by its code")
            << IndexRecords{{"a\tb", 0, 0, 0, 0, 100}} << qint64(100)
            << QStringList{refused(u"\\a[U+0009]b"_s, Says::ControlCharacter + u"U+0009, which no file name may hold"_s)};
#ifdef Q_OS_WIN
    QTest::newRow("a device name on Windows")
            << IndexRecords{{"con.txt", 0, 0, 0, 0, 100}} << qint64(100)
            << QStringList{refused(u"\\con.txt"_s, u"\"con.txt\" "_s + Says::DeviceName + u", which would receive the bytes"_s)};
#endif

    const QString first = u"\\maps\\a.map"_s;
    // The text goes to the later entry, the one that replaces a file; entry 1 stays without.
    QTest::newRow("the same name twice: the later one says so")
            << IndexRecords{{"maps\\a.map", 0, 0, 0, 0, 100}, {"maps\\a.map", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), sameFile(1, first)};
    // Entry 4 names entry 1, not entry 3, the nearest before it with that name.
    QTest::newRow("three times: both later ones name the first")
            << IndexRecords{{"maps\\a.map", 0, 0, 0, 0, 100}, {"other", 0, 0, 0, 0, 100},
                            {"maps\\a.map", 0, 0, 0, 0, 100}, {"maps\\a.map", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), QString(), sameFile(1, first), sameFile(1, first)};
    QTest::newRow("a slash and a backslash lead to the same file")
            << IndexRecords{{"maps\\a.map", 0, 0, 0, 0, 100}, {"maps/a.map", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), sameFile(1, first)};
    // Without its empty parts and its dot, \.\maps\\a.map is maps\a.map.
    QTest::newRow("empty and dot parts lead to the same file")
            << IndexRecords{{"maps\\a.map", 0, 0, 0, 0, 100}, {"\\.\\maps\\\\a.map", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), sameFile(1, first)};
    // Whole paths are compared: all three entries end in a.map, but in different folders.
    QTest::newRow("the same file name in another folder is another file")
            << IndexRecords{{"maps\\a.map", 0, 0, 0, 0, 100}, {"a.map", 0, 0, 0, 0, 100},
                            {"maps\\b\\a.map", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), QString(), QString()};
    // maps\a cannot be a file and a folder at once. The entry listed first is written and the
    // later one refused, and each text says so from its own entry's side.
    QTest::newRow("a file, then a name through it, deeper down")
            << IndexRecords{{"maps\\a", 0, 0, 0, 0, 100}, {"maps\\a\\b", 0, 0, 0, 0, 100}}
            << qint64(100)
            << QStringList{u"Its file \"\\maps\\a\" stands where entry 2, \"\\maps\\a\\b\", needs a "
                           u"folder: when both are extracted, this one is written and entry 2 is refused."_s,
                           u"Entry 1, \"\\maps\\a\", makes a file \"\\maps\\a\" where this one needs a "
                           u"folder: when both are extracted, entry 1 is written and this one is refused."_s};
    // The same file to Windows and on a FAT stick, and so to extraction everywhere.
    QTest::newRow("names that differ in case")
            << IndexRecords{{"Maps\\A.map", 0, 0, 0, 0, 100}, {"maps\\a.MAP", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), sameFile(1, u"\\Maps\\A.map"_s)};
#ifndef Q_OS_WIN
    // Dots and spaces at the end of every part are left out of the comparison, so "maps. " counts
    // as maps and "a.." as a.
    QTest::newRow("names that differ in the dots and spaces at a part's end")
            << IndexRecords{{"maps\\a", 0, 0, 0, 0, 100}, {"maps. \\a..", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), sameFile(1, u"\\maps\\a"_s)};
#endif
    // The two names are equal, yet neither entry is said to replace the other: a refused name
    // takes no part in that comparison.
    QTest::newRow("a refused name leads to no file")
            << IndexRecords{{"x\\..\\a", 0, 0, 0, 0, 100}, {"x\\..\\a", 0, 0, 0, 0, 100}}
            << qint64(100)
            << QStringList{refused(u"\\x\\..\\a"_s, u"its \"..\" "_s + Says::LeadsOut),
                           refused(u"\\x\\..\\a"_s, u"its \"..\" "_s + Says::LeadsOut)};
    QTest::newRow("a file, then a name through it: both say which is written")
            << IndexRecords{{"x", 0, 0, 0, 0, 100}, {"other", 0, 0, 0, 0, 100}, {"x\\y", 0, 0, 0, 0, 100}}
            << qint64(100)
            << QStringList{u"Its file \"\\x\" stands where entry 3, \"\\x\\y\", needs a folder: when "
                           u"both are extracted, this one is written and entry 3 is refused."_s,
                           QString(),
                           u"Entry 1, \"\\x\", makes a file \"\\x\" where this one needs a folder: "
                           u"when both are extracted, entry 1 is written and this one is refused."_s};
    // Here the folder comes first, so the file is the one refused. Case makes no difference to the
    // clash, while each name is quoted as its own entry spells it.
    QTest::newRow("a name through a folder, then a file of the folder's name, in another case")
            << IndexRecords{{"x\\y", 0, 0, 0, 0, 100}, {"X", 0, 0, 0, 0, 100}} << qint64(100)
            << QStringList{u"Its folder \"\\x\" stands where entry 2, \"\\X\", makes its file: when "
                           u"both are extracted, this one is written and entry 2 is refused."_s,
                           u"Entry 1, \"\\x\\y\", makes a folder \"\\x\" where this one's file goes: "
                           u"when both are extracted, entry 1 is written and this one is refused."_s};
    // Entry 1 is in the way twice: its file \a\x blocks entries 2 to 5, of which entry 5 is only
    // counted, and its folder \a blocks the file of entry 6. Entry 6 names entry 1 alone, although
    // entries 2 to 5 lie in that folder too; those are refused themselves.
    QTest::newRow("one file in the way of many: the first three named, the others counted")
            << IndexRecords{{"a\\x", 0, 0, 0, 0, 100}, {"a\\x\\1", 0, 0, 0, 0, 100},
                            {"a\\x\\2", 0, 0, 0, 0, 100}, {"A\\X\\3", 0, 0, 0, 0, 100},
                            {"a\\x\\4", 0, 0, 0, 0, 100}, {"a", 0, 0, 0, 0, 100}}
            << qint64(100)
            << QStringList{u"Its file \"\\a\\x\" stands where entry 2, \"\\a\\x\\1\", entry 3, "
                           u"\"\\a\\x\\2\", entry 4, \"\\A\\X\\3\" and 1 more entry need a folder: "
                           u"when all of them are extracted, this one is written and the others are "
                           u"refused. Its folder \"\\a\" stands where entry 6, \"\\a\", makes its file: "
                           u"when both are extracted, this one is written and entry 6 is refused."_s,
                           u"Entry 1, \"\\a\\x\", makes a file \"\\a\\x\" where this one needs a folder: "
                           u"when both are extracted, entry 1 is written and this one is refused."_s,
                           u"Entry 1, \"\\a\\x\", makes a file \"\\a\\x\" where this one needs a folder: "
                           u"when both are extracted, entry 1 is written and this one is refused."_s,
                           u"Entry 1, \"\\a\\x\", makes a file \"\\a\\x\" where this one needs a folder: "
                           u"when both are extracted, entry 1 is written and this one is refused."_s,
                           u"Entry 1, \"\\a\\x\", makes a file \"\\a\\x\" where this one needs a folder: "
                           u"when both are extracted, entry 1 is written and this one is refused."_s,
                           u"Entry 1, \"\\a\\x\", makes a folder \"\\a\" where this one's file goes: "
                           u"when both are extracted, entry 1 is written and this one is refused."_s};
    // x and X count as one file elsewhere, but here neither is said to replace the other: both are
    // refused for the folder of entry 1, and that is all their texts say.
    QTest::newRow("two files of one name in a folder's place")
            << IndexRecords{{"x\\y", 0, 0, 0, 0, 100}, {"x", 0, 0, 0, 0, 100}, {"X", 0, 0, 0, 0, 100}}
            << qint64(100)
            << QStringList{u"Its folder \"\\x\" stands where entry 2, \"\\x\" and entry 3, \"\\X\" "
                           u"make their files: when all of them are extracted, this one is written and "
                           u"the others are refused."_s,
                           u"Entry 1, \"\\x\\y\", makes a folder \"\\x\" where this one's file goes: "
                           u"when both are extracted, entry 1 is written and this one is refused."_s,
                           u"Entry 1, \"\\x\\y\", makes a folder \"\\x\" where this one's file goes: "
                           u"when both are extracted, entry 1 is written and this one is refused."_s};
    // Fixes the order within a text: end, overlap, same file. Entry 2 ends at 200 + 100 = 300 of
    // 280 bytes, shares 200 to 267 with entry 1 and bears its name. Entry 1 ends at 268 and tells
    // of the overlap alone.
    QTest::newRow("every problem at once")
            << IndexRecords{{"a", 0, 100, 0, 0, 168}, {"a", 0, 100, 0, 0, 200}} << qint64(280)
            << QStringList{overlaps(2, u"\\a"_s),
                           pastEnd(300, 280) + u' ' + overlaps(1, u"\\a"_s) + u' ' + sameFile(1, u"\\a"_s)};
}

void tst_IndexProblems::problems()
{
    QFETCH(IndexRecords, records);
    QFETCH(qint64, archiveSize);
    QFETCH(QStringList, texts);
    const EntryRecords entries = entryRecords(records);
    const IndexProblems problems(entries, archiveSize, EntryPlaces(entries));
    // Collected first and compared as one list, so that a text given to the wrong entry fails as
    // surely as a missing one.
    QStringList found;
    for (int entry = 0; entry < int(records.size()); ++entry)
        found << problems.text(entry);
    QCOMPARE(found, texts);
    // count is the number of entries that have a text, not of sentences: the last row holds four
    // sentences but counts 2.
    QCOMPARE(problems.count(), int(texts.size() - texts.count(QString())));
}

QTEST_GUILESS_MAIN(tst_IndexProblems)
#include "tst_indexproblems.moc"
