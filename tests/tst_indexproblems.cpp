#include "core/archive/indexproblems.h"
#include "indexarchives.h"
#include "messages.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The index of 2 entries ends at byte 168; of 3, at 248.
QString pastEnd(qint64 end, qint64 archiveSize)
{
    return u"Its bytes end at byte %1, past the end of the archive, which holds %2 bytes."_s.arg(end).arg(
            archiveSize);
}

QString overlaps(int number, const QString &name)
{
    return u"Its bytes overlap those of entry %1, \"%2\"."_s.arg(number).arg(name);
}

QString sameFile(int number, const QString &name)
{
    return u"It names the same file as entry %1, \"%2\", which it replaces when both are extracted."_s
            .arg(number)
            .arg(name);
}

QString refused(const QString &name, const QString &why)
{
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
    QTest::newRow("entries side by side, a gap between, up to the end")
            << IndexRecords{{"a", 0, 100, 0, 0, 168}, {"b", 0, 50, 0, 0, 300}} << qint64(350)
            << QStringList{QString(), QString()};

    QTest::newRow("one byte past the end")
            << IndexRecords{{"a", 0, 100, 0, 0, 168}, {"b", 0, 51, 0, 0, 300}} << qint64(350)
            << QStringList{QString(), pastEnd(351, 350)};
    QTest::newRow("an empty entry at the end is within")
            << IndexRecords{{"a", 0, 0, 0, 0, 200}} << qint64(200) << QStringList{QString()};
    QTest::newRow("an empty entry after the end is past it, as Extract sees it")
            << IndexRecords{{"a", 0, 0, 0, 0, 201}} << qint64(200) << QStringList{pastEnd(201, 200)};
    QTest::newRow("the largest offset and size: their sum does not wrap")
            << IndexRecords{{"a", 0, 0x7FFFFFFF, 0, 0, 0x7FFFFFFF}} << qint64(100)
            << QStringList{pastEnd(qint64(0x7FFFFFFF) * 2, 100)};

    QTest::newRow("a negative offset")
            << IndexRecords{{"a", 0, 10, 0, 0, -1}} << qint64(1000)
            << QStringList{u"Its offset is negative."_s};
    QTest::newRow("a negative size, never past the end")
            << IndexRecords{{"a", 0, qint32(0x80000000), 0, 0, 2000}} << qint64(1000)
            << QStringList{u"Its size is negative."_s};
    QTest::newRow("both negative")
            << IndexRecords{{"a", 0, -5, 0, 0, -5}} << qint64(1000)
            << QStringList{u"Its offset is negative. Its size is negative."_s};

    QTest::newRow("two ranges that share one byte name each other")
            << IndexRecords{{"a", 0, 100, 0, 0, 168}, {"b", 0, 100, 0, 0, 267}} << qint64(400)
            << QStringList{overlaps(2, u"\\b"_s), overlaps(1, u"\\a"_s)};
    QTest::newRow("one range inside another, the inner one listed first")
            << IndexRecords{{"inner", 0, 10, 0, 0, 200}, {"outer", 0, 100, 0, 0, 168}} << qint64(400)
            << QStringList{overlaps(2, u"\\outer"_s), overlaps(1, u"\\inner"_s)};
    QTest::newRow("two ranges inside a third: each names the one it lies in")
            << IndexRecords{{"outer", 0, 100, 0, 0, 248}, {"x", 0, 10, 0, 0, 260},
                            {"y", 0, 10, 0, 0, 300}}
            << qint64(400)
            << QStringList{overlaps(2, u"\\x"_s), overlaps(1, u"\\outer"_s), overlaps(1, u"\\outer"_s)};
    QTest::newRow("a range after a long one that covers the ranges between")
            << IndexRecords{{"long", 0, 1000, 0, 0, 248}, {"short", 0, 10, 0, 0, 300},
                            {"late", 0, 10, 0, 0, 1200}}
            << qint64(2000)
            << QStringList{overlaps(2, u"\\short"_s), overlaps(1, u"\\long"_s), overlaps(1, u"\\long"_s)};
    QTest::newRow("the same range twice")
            << IndexRecords{{"a", 0, 10, 0, 0, 168}, {"b", 0, 10, 0, 0, 168}} << qint64(400)
            << QStringList{overlaps(2, u"\\b"_s), overlaps(1, u"\\a"_s)};
    QTest::newRow("empty ranges share no bytes")
            << IndexRecords{{"a", 0, 100, 0, 0, 168}, {"empty", 0, 0, 0, 0, 200}} << qint64(400)
            << QStringList{QString(), QString()};
    QTest::newRow("negative ranges share no bytes")
            << IndexRecords{{"a", 0, -1, 0, 0, 168}, {"b", 0, 100, 0, 0, 160}} << qint64(400)
            << QStringList{u"Its size is negative."_s, QString()};
    QTest::newRow("ranges past the end overlap as well")
            << IndexRecords{{"a", 0, 1000, 0, 0, 168}, {"b", 0, 10, 0, 0, 900}} << qint64(400)
            << QStringList{pastEnd(1168, 400) + u' ' + overlaps(2, u"\\b"_s),
                           pastEnd(910, 400) + u' ' + overlaps(1, u"\\a"_s)};

    QTest::newRow("a name with a parent: the refusal's own words")
            << IndexRecords{{"..\\x.bin", 0, 0, 0, 0, 100}} << qint64(100)
            << QStringList{refused(u"\\..\\x.bin"_s, u"its \"..\" "_s + Says::LeadsOut)};
    QTest::newRow("a name that names a folder")
            << IndexRecords{{"maps\\", 0, 0, 0, 0, 100}} << qint64(100)
            << QStringList{refused(u"\\maps\\"_s, u"it "_s + Says::NamesAFolder)};
    QTest::newRow("a name with a control character, named by its code")
            << IndexRecords{{"a\tb", 0, 0, 0, 0, 100}} << qint64(100)
            << QStringList{refused(u"\\a[U+0009]b"_s, Says::ControlCharacter + u"U+0009, which no file name may hold"_s)};
#ifdef Q_OS_WIN
    QTest::newRow("a device name on Windows")
            << IndexRecords{{"con.txt", 0, 0, 0, 0, 100}} << qint64(100)
            << QStringList{refused(u"\\con.txt"_s, u"\"con.txt\" "_s + Says::DeviceName + u", which would receive the bytes"_s)};
#endif

    const QString first = u"\\maps\\a.map"_s;
    QTest::newRow("the same name twice: the later one says so")
            << IndexRecords{{"maps\\a.map", 0, 0, 0, 0, 100}, {"maps\\a.map", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), sameFile(1, first)};
    QTest::newRow("three times: both later ones name the first")
            << IndexRecords{{"maps\\a.map", 0, 0, 0, 0, 100}, {"other", 0, 0, 0, 0, 100},
                            {"maps\\a.map", 0, 0, 0, 0, 100}, {"maps\\a.map", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), QString(), sameFile(1, first), sameFile(1, first)};
    QTest::newRow("a slash and a backslash lead to the same file")
            << IndexRecords{{"maps\\a.map", 0, 0, 0, 0, 100}, {"maps/a.map", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), sameFile(1, first)};
    QTest::newRow("empty and dot parts lead to the same file")
            << IndexRecords{{"maps\\a.map", 0, 0, 0, 0, 100}, {"\\.\\maps\\\\a.map", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), sameFile(1, first)};
    QTest::newRow("the same file name in another folder is another file")
            << IndexRecords{{"maps\\a.map", 0, 0, 0, 0, 100}, {"a.map", 0, 0, 0, 0, 100},
                            {"maps\\b\\a.map", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), QString(), QString()};
    QTest::newRow("a folder's and a file's name are not compared")
            << IndexRecords{{"maps\\a", 0, 0, 0, 0, 100}, {"maps\\a\\b", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), QString()};
    // The same file to Windows and on a FAT stick, and so to extraction everywhere.
    QTest::newRow("names that differ in case")
            << IndexRecords{{"Maps\\A.map", 0, 0, 0, 0, 100}, {"maps\\a.MAP", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), sameFile(1, u"\\Maps\\A.map"_s)};
#ifndef Q_OS_WIN
    QTest::newRow("names that differ in the dots and spaces at a part's end")
            << IndexRecords{{"maps\\a", 0, 0, 0, 0, 100}, {"maps. \\a..", 0, 0, 0, 0, 100}}
            << qint64(100) << QStringList{QString(), sameFile(1, u"\\maps\\a"_s)};
#endif
    QTest::newRow("a refused name leads to no file")
            << IndexRecords{{"x\\..\\a", 0, 0, 0, 0, 100}, {"x\\..\\a", 0, 0, 0, 0, 100}}
            << qint64(100)
            << QStringList{refused(u"\\x\\..\\a"_s, u"its \"..\" "_s + Says::LeadsOut),
                           refused(u"\\x\\..\\a"_s, u"its \"..\" "_s + Says::LeadsOut)};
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
    const IndexProblems problems(entryRecords(records), archiveSize);
    QStringList found;
    for (int entry = 0; entry < int(records.size()); ++entry)
        found << problems.text(entry);
    QCOMPARE(found, texts);
    QCOMPARE(problems.count(), int(texts.size() - texts.count(QString())));
}

QTEST_GUILESS_MAIN(tst_IndexProblems)
#include "tst_indexproblems.moc"
