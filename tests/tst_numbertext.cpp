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

    QTest::newRow("exponent") << u"1e3"_s << 1000.0;
    QTest::newRow("exponent after a fraction") << u"2.5e1"_s << 25.0;
    QTest::newRow("capital E, plus sign") << u"1E+3"_s << 1000.0;
    QTest::newRow("negative exponent") << u"25e-1"_s << 2.5;
    QTest::newRow("exponent, sign and spaces") << u" -1e2 "_s << -100.0;
    QTest::newRow("exponent too large for a double is large") << u"1e400"_s
            << std::numeric_limits<double>::infinity();
    QTest::newRow("exponent too small for a double is zero") << u"1e-400"_s << 0.0;
    QTest::newRow("a small number with a large exponent is large") << u"0.0001e400"_s
            << std::numeric_limits<double>::infinity();
    QTest::newRow("a large number with a small exponent is zero") << u"1000e-400"_s << 0.0;
    QTest::newRow("an exponent of many digits") << u"1e"_s + QString(30, u'9')
            << std::numeric_limits<double>::infinity();

    QTest::newRow("hexadecimal after 0x") << u"0x148"_s << 328.0;
    QTest::newRow("hexadecimal after &H") << u"&H148"_s << 328.0;
    QTest::newRow("either case") << u"0XfF"_s << 255.0;
    QTest::newRow("&h in lower case") << u"&hff"_s << 255.0;
    QTest::newRow("hexadecimal with leading zeros") << u"0x00000148"_s << 328.0;
    QTest::newRow("hexadecimal, sign and spaces") << u" -0x10 "_s << -16.0;
    QTest::newRow("hexadecimal's top bit is no sign") << u"&H80000000"_s << 2147483648.0;
    QTest::newRow("too many hexadecimal digits for a double is large")
            << u"0x"_s + QString(300, u'F') << std::numeric_limits<double>::infinity();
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
    QTest::newRow("exponent without digits") << u"1e"_s;
    QTest::newRow("exponent sign without digits") << u"1e-"_s;
    QTest::newRow("exponent without a number") << u"e3"_s;
    QTest::newRow("two exponents") << u"1e2e3"_s;
    QTest::newRow("exponent with a fraction") << u"1e2.5"_s;
    QTest::newRow("point before the exponent") << u"5.e1"_s;
    QTest::newRow("space before the exponent") << u"1 e3"_s;
    QTest::newRow("0x alone") << u"0x"_s;
    QTest::newRow("&H alone") << u"&H"_s;
    QTest::newRow("hexadecimal fraction") << u"0x1.8"_s;
    QTest::newRow("hexadecimal exponent") << u"0x1p3"_s;
    QTest::newRow("not a hexadecimal digit") << u"0x1G"_s;
    QTest::newRow("sign after 0x") << u"0x-1"_s;
    QTest::newRow("space after &H") << u"&H 1"_s;
    QTest::newRow("hexadecimal digits without a prefix") << u"FF"_s;
    QTest::newRow("x without its 0") << u"x10"_s;
    QTest::newRow("hexadecimal with an h after it") << u"10h"_s;
    QTest::newRow("octal after &O") << u"&O17"_s;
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
