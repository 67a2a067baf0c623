/*
 * Checks the text made of counts and of byte sizes: each data function adds rows of a number and
 * its expected text, and the slot of the same name without _data runs once per row and compares
 * exactly.
 */
#include "core/text/counttext.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_CountText final : public QObject
{
    Q_OBJECT

private slots:
    void counts_data();
    void counts();
    void sizes_data();
    void sizes();
};

void tst_CountText::counts_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("below a thousand") << qint64(999) << u"999"_s;
    QTest::newRow("thousands grouped by commas") << qint64(1204) << u"1,204"_s;
    QTest::newRow("the largest count") << qint64(32767) << u"32,767"_s;
    // 4294967296 is 2^32, one more than 32 bits hold, so a narrowing on the way would show as 0.
    QTest::newRow("beyond 32 bits") << qint64(4294967296) << u"4,294,967,296"_s;
}

void tst_CountText::counts()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(countText(value), text);
}

void tst_CountText::sizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << u"0 bytes"_s;
    QTest::newRow("one") << qint64(1) << u"1 byte"_s;
    QTest::newRow("just below 1 KiB") << qint64(1023) << u"1023 bytes"_s;
    QTest::newRow("1 KiB") << qint64(1024) << u"1.0 KiB"_s;
    QTest::newRow("one decimal") << qint64(1536) << u"1.5 KiB"_s;
    // The value is widened to qint64 before the shift; 3 << 30 in the next row would not fit a
    // 32-bit int.
    QTest::newRow("MiB") << (qint64(24) << 20) << u"24.0 MiB"_s;
    QTest::newRow("GiB") << (qint64(3) << 30) << u"3.0 GiB"_s;
}

void tst_CountText::sizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(sizeText(bytes), text);
}

QTEST_GUILESS_MAIN(tst_CountText)
#include "tst_counttext.moc"
