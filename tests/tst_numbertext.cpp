#include "core/text/numbertext.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

class tst_NumberText final : public QObject
{
    Q_OBJECT

private slots:
    void hex_data();
    void hex();
    void decimal_data();
    void decimal();
    void numbers_data();
    void numbers();
    void notNumbers_data();
    void notNumbers();
};

void tst_NumberText::hex_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0u << u"0"_s;
    QTest::newRow("leading zero digits dropped") << 0x00000ABCu << u"ABC"_s;
    QTest::newRow("uppercase letters") << 0xDEADBEEFu << u"DEADBEEF"_s;
    QTest::newRow("16-bit top bit") << 0x8000u << u"8000"_s;
    QTest::newRow("16-bit all ones") << 0xFFFFu << u"FFFF"_s;
    QTest::newRow("32-bit top bit") << 0x80000000u << u"80000000"_s;
    QTest::newRow("32-bit all ones") << 0xFFFFFFFFu << u"FFFFFFFF"_s;
}

void tst_NumberText::hex()
{
    QFETCH(quint32, value);
    QFETCH(QString, text);
    QCOMPARE(hexText(value), text);
}

void tst_NumberText::decimal_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << u"0"_s;
    QTest::newRow("no grouping") << 1234567 << u"1234567"_s;
    QTest::newRow("minus sign") << -42 << u"-42"_s;
    QTest::newRow("largest") << std::numeric_limits<qint32>::max() << u"2147483647"_s;
    QTest::newRow("smallest") << std::numeric_limits<qint32>::min() << u"-2147483648"_s;
}

void tst_NumberText::decimal()
{
    QFETCH(qint32, value);
    QFETCH(QString, text);
    QCOMPARE(decimalText(value), text);
}

void tst_NumberText::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("digits") << u"1234"_s << 1234.0;
    QTest::newRow("zero") << u"0"_s << 0.0;
    QTest::newRow("leading zeros") << u"0007"_s << 7.0;
    QTest::newRow("spaces around") << u"  12 "_s << 12.0;
    QTest::newRow("plus sign") << u"+5"_s << 5.0;
    QTest::newRow("minus sign") << u"-5"_s << -5.0;
    QTest::newRow("sign after spaces") << u" -5"_s << -5.0;
    QTest::newRow("fraction") << u"2.5"_s << 2.5;
    QTest::newRow("largest 32-bit") << u"2147483647"_s << 2147483647.0;
    QTest::newRow("beyond 32 bits still a number") << u"99999999999"_s << 99999999999.0;
    QTest::newRow("too many digits for a double is large")
            << u"1"_s + QString(400, u'0') << std::numeric_limits<double>::infinity();
    QTest::newRow("too close to zero for a double is zero")
            << u"0."_s + QString(400, u'0') + u"1"_s << 0.0;
}

void tst_NumberText::numbers()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    const std::optional<double> parsed = numberFromText(text);
    QVERIFY(parsed);
    QCOMPARE(*parsed, value);
}

void tst_NumberText::notNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces only") << u"   "_s;
    QTest::newRow("sign only") << u"-"_s;
    QTest::newRow("two signs") << u"--1"_s;
    QTest::newRow("space after sign") << u"- 1"_s;
    QTest::newRow("space inside") << u"1 2"_s;
    QTest::newRow("point without digits before") << u".5"_s;
    QTest::newRow("point without digits after") << u"5."_s;
    QTest::newRow("two points") << u"1.2.3"_s;
    QTest::newRow("comma") << u"1,5"_s;
    QTest::newRow("hexadecimal") << u"0x10"_s;
    QTest::newRow("exponent") << u"1e3"_s;
    QTest::newRow("letters") << u"abc"_s;
    QTest::newRow("tab around") << u"\t1"_s;
    QTest::newRow("non-ASCII digit") << u"\u0661"_s;  // ARABIC-INDIC DIGIT ONE
    QTest::newRow("superscript digit") << u"\u00B2"_s;
    QTest::newRow("infinity") << u"inf"_s;
    QTest::newRow("not a number") << u"nan"_s;
}

void tst_NumberText::notNumbers()
{
    QFETCH(QString, text);
    QVERIFY(!numberFromText(text));
}

QTEST_GUILESS_MAIN(tst_NumberText)
#include "tst_numbertext.moc"
