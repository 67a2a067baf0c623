/*
 * Checks two steps that follow each other: entryRange() turns an entry's two texts into an offset
 * and a size or into a Failure, and rangePastEnd() holds such a pair against the size of an
 * archive. Each test is a pair of functions: Qt Test calls the one ending in _data first to fill a
 * table, then runs its partner once for every row. A row carries the input and the numbers or the
 * piece of message to expect. The tests share no state, so a row does not depend on those before
 * it.
 */
#include "core/archive/entryrange.h"
#include "messages.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The bytes of the archive that an entry's "Offset:" and "Size:" texts describe, and when they
// lie past its end.
class tst_EntryRange final : public QObject
{
    Q_OBJECT

private slots:
    void ranges_data();
    void ranges();
    void refused_data();
    void refused();
    void pastTheEnd_data();
    void pastTheEnd();
};

void tst_EntryRange::ranges_data()
{
    QTest::addColumn<QString>("offsetText");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("size");

    QTest::newRow("plain") << u"168"_s << u"10"_s << qint64(168) << qint64(10);
    QTest::newRow("spaces and plus sign") << u" +168 "_s << u" 10"_s << qint64(168) << qint64(10);
    // The offset is rounded after 1 is added, the size as it stands: halves go to even.
    QTest::newRow("offset 2.5 is position 3.5, rounded to 4") << u"2.5"_s << u"4"_s << qint64(3) << qint64(4);
    // 1.5 + 1 is 2.5, halfway between 2 and 3; the even 2 less the 1 added gives offset 1.
    // Rounding 1.5 as it stands would give 2.
    QTest::newRow("offset 1.5 is position 2.5, rounded to 2") << u"1.5"_s << u"4"_s << qint64(1) << qint64(4);
    QTest::newRow("size 2.5 rounds to 2") << u"0"_s << u"2.5"_s << qint64(0) << qint64(2);
    QTest::newRow("size 3.5 rounds to 4") << u"0"_s << u"3.5"_s << qint64(0) << qint64(4);
    QTest::newRow("offset -0.4 is position 0.6, rounded to 1") << u"-0.4"_s << u"3"_s << qint64(0) << qint64(3);
    QTest::newRow("size -0.4 rounds to 0") << u"0"_s << u"-0.4"_s << qint64(0) << qint64(0);
    // This offset is position 2147483648, one more than a signed 32-bit integer holds, and still
    // passes: the limit is on the offset, not on the position.
    QTest::newRow("largest offset and size") << u"2147483647"_s << u"2147483647"_s
                                             << qint64(2147483647) << qint64(2147483647);
    // As the hex view and Ctrl+G give them.
    QTest::newRow("offset and size in hexadecimal") << u"0x148"_s << u"&H10"_s << qint64(328)
                                                    << qint64(16);
    QTest::newRow("exponents") << u"1e3"_s << u"2.5e1"_s << qint64(1000) << qint64(25);
    // Both texts are 2.5. As an offset it becomes 3.5, rounds to 4 and gives 3; as a size it
    // rounds to 2.
    QTest::newRow("an exponent rounds like a fraction") << u"25e-1"_s << u"25E-1"_s << qint64(3)
                                                        << qint64(2);
    QTest::newRow("largest offset in hexadecimal") << u"0x7FFFFFFF"_s << u"0"_s
                                                  << qint64(2147483647) << qint64(0);
}

void tst_EntryRange::ranges()
{
    QFETCH(QString, offsetText);
    QFETCH(QString, sizeText);
    QFETCH(qint64, offset);
    QFETCH(qint64, size);
    const std::variant<EntryRange, Failure> range = entryRange(offsetText, sizeText);
    const Failure *failure = std::get_if<Failure>(&range);
    // failure is null when the texts were accepted, so the message is read only when there is one.
    // A failed check returns from the test, which keeps std::get below from throwing.
    QVERIFY2(!failure, failure ? qPrintable(failure->description) : "");
    QCOMPARE(std::get<EntryRange>(range).offset, offset);
    QCOMPARE(std::get<EntryRange>(range).size, size);
}

void tst_EntryRange::refused_data()
{
    QTest::addColumn<QString>("offsetText");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("says");

    const QString offset = u"The \"Offset:\" "_s;
    const QString size = u"The \"Size:\" "_s;
    // Both texts are empty, yet the offset is the one named: it is reported ahead of the size.
    QTest::newRow("empty offset, as right after a load") << QString() << QString()
            << int(FieldNotANumber) << offset + Says::NotANumber + u": \"\""_s;
    QTest::newRow("offset with letters") << u"12a"_s << u"1"_s << int(FieldNotANumber)
                                         << offset + Says::NotANumber + u": \"12a\""_s;
    QTest::newRow("size in hexadecimal with a fraction") << u"0"_s << u"0x10.8"_s
            << int(FieldNotANumber) << size + Says::NotANumber;
    // 0x80000000 is 2147483648, one past the largest offset. Kept in a signed 32-bit integer it
    // would wrap to -2147483648 and be reported as negative.
    QTest::newRow("hexadecimal 80000000 is past 32 bits, not negative") << u"0x80000000"_s << u"0"_s
            << int(FieldOutOfRange) << offset + Says::OutOfRange;
    QTest::newRow("negative hexadecimal") << u"0"_s << u"-&H10"_s << int(FieldNegative)
                                          << size + Says::Negative;
    QTest::newRow("exponent past 32 bits") << u"0"_s << u"3e9"_s << int(FieldOutOfRange)
                                           << size + Says::OutOfRange;
    QTest::newRow("exponent too large for a double") << u"1e400"_s << u"0"_s
            << int(FieldOutOfRange) << offset + Says::OutOfRange;
    QTest::newRow("negative offset") << u"-1"_s << u"1"_s << int(FieldNegative)
                                     << offset + Says::Negative + u": \"-1\""_s;
    // -0.6 + 1 is 0.4, which rounds to position 0, and that is offset -1. With -0.4 the position
    // is 1 and the offset 0.
    QTest::newRow("offset -0.6 rounds to position 0") << u"-0.6"_s << u"1"_s << int(FieldNegative)
                                                      << offset + Says::Negative;
    QTest::newRow("negative size") << u"0"_s << u"-5"_s << int(FieldNegative) << size + Says::Negative;
    QTest::newRow("offset 0x80000000 as listed is negative") << u"-2147483648"_s << u"10"_s
            << int(FieldNegative) << offset + Says::Negative + u": \"-2147483648\""_s;
    QTest::newRow("offset past 32 bits") << u"2147483648"_s << u"0"_s << int(FieldOutOfRange)
                                         << offset + Says::OutOfRange;
    QTest::newRow("size past 32 bits") << u"0"_s << u"2147483648"_s << int(FieldOutOfRange)
                                       << size + Says::OutOfRange;
    // The half goes to the even 2147483648, so the limit has to be tested on the rounded number.
    QTest::newRow("size that rounds past 32 bits") << u"0"_s << u"2147483647.5"_s
                                                   << int(FieldOutOfRange) << size + Says::OutOfRange;
    // Too low counts as out of range and not as negative; -2147483648, the lowest 32-bit number,
    // is still reported as negative.
    QTest::newRow("offset far below 32 bits") << u"-99999999999"_s << u"0"_s << int(FieldOutOfRange)
                                              << offset + Says::OutOfRange;
    QTest::newRow("more digits than a double holds") << u"1"_s + QString(400, u'0') << u"0"_s
            << int(FieldOutOfRange) << offset + Says::OutOfRange;
}

void tst_EntryRange::refused()
{
    QFETCH(QString, offsetText);
    QFETCH(QString, sizeText);
    QFETCH(int, error);
    QFETCH(QString, says);
    const std::variant<EntryRange, Failure> range = entryRange(offsetText, sizeText);
    QVERIFY(std::holds_alternative<Failure>(range));
    QCOMPARE(std::get<Failure>(range).number, error);
    QVERIFY2(std::get<Failure>(range).description.contains(says),
             qPrintable(std::get<Failure>(range).description));
}

void tst_EntryRange::pastTheEnd_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("archiveSize");
    QTest::addColumn<QString>("says");  // empty: within the archive

    // 1000 + 24 is 1024, equal to the archive's size: the end is the byte after the last one read,
    // so equal still fits.
    QTest::newRow("up to the last byte") << qint64(1000) << qint64(24) << qint64(1024) << QString();
    QTest::newRow("size 0 at the very end") << qint64(1024) << qint64(0) << qint64(1024) << QString();
    QTest::newRow("one byte past the end") << qint64(1000) << qint64(25) << qint64(1024)
                                           << u"end at byte 1025"_s;
    // The end, 88 + 2147483647 = 2147483735, is more than a signed 32-bit integer holds, so the
    // sum needs 64 bits.
    QTest::newRow("size of 2 GiB in a file of 1 KiB")
            << qint64(88) << qint64(0x7FFFFFFF) << qint64(1024)
            << u"offset 88 and size 2147483647 end at byte 2147483735, but the archive holds 1024 bytes"_s;
    // No byte would be read, but the offset itself lies outside; a size of 0 passes only up to
    // offset 1024.
    QTest::newRow("offset past the end, size 0") << qint64(5000) << qint64(0) << qint64(1024)
                                                 << u"the archive holds 1024 bytes"_s;
    QTest::newRow("largest offset")
            << qint64(0x7FFFFFFF) << qint64(0) << qint64(1024)
            << u"offset 2147483647 and size 0 end at byte 2147483647, but the archive holds 1024 bytes"_s;
}

void tst_EntryRange::pastTheEnd()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, size);
    QFETCH(qint64, archiveSize);
    QFETCH(QString, says);
    const std::optional<Failure> failure = rangePastEnd({offset, size}, archiveSize);
    // Rows with no text to look for expect success and end here; the checks below would read an
    // empty optional.
    if (says.isEmpty()) {
        QVERIFY2(!failure, failure ? qPrintable(failure->description) : "");
        return;
    }
    QVERIFY(failure);
    QCOMPARE(failure->number, int(RangePastEnd));
    QVERIFY2(failure->description.contains(Says::PastTheEnd), qPrintable(failure->description));
    QVERIFY2(failure->description.contains(says), qPrintable(failure->description));
}

QTEST_GUILESS_MAIN(tst_EntryRange)
#include "tst_entryrange.moc"
