#include "archive/detailfields.h"
#include "text/fieldtext.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The detail-field rules on texts: what a field keeps, and what a capture stores.
class tst_FieldText final : public QObject
{
    Q_OBJECT

private slots:
    void beforeNul_data();
    void beforeNul();
    void captured_data();
    void captured();
};

void tst_FieldText::beforeNul_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("no NUL") << u"abc"_s << u"abc"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("NUL filling") << u"abc\0\0\0"_s << u"abc"_s;
    QTest::newRow("text after NUL goes too") << u"ab\0cd"_s << u"ab"_s;
    QTest::newRow("NUL first") << u"\0abc"_s << QString();
    QTest::newRow("control characters stay") << u"\x01\t\n"_s << u"\x01\t\n"_s;
}

void tst_FieldText::beforeNul()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QCOMPARE(textBeforeNul(text), kept);
}

void tst_FieldText::captured_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << u"\\data\\a.bin"_s << u"\\data\\a.bin"_s;
    QTest::newRow("trailing spaces before NULs") << u"\\abc  \0\0\0"_s << u"\\abc"_s;
    QTest::newRow("backslash shields leading spaces") << u"\\  abc"_s << u"\\  abc"_s;
    QTest::newRow("spaces at both ends") << u"  12  "_s << u"12"_s;
    QTest::newRow("only spaces") << u"   "_s << QString();
    QTest::newRow("only code 32 is trimmed") << u"\tabc\t"_s << u"\tabc\t"_s;
    QTest::newRow("no-break space stays") << u"abc\u00A0"_s << u"abc\u00A0"_s;
    QTest::newRow("spaces after NUL never count") << u"ab\0  "_s << u"ab"_s;
}

void tst_FieldText::captured()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(capturedText(text), stored);
}

QTEST_GUILESS_MAIN(tst_FieldText)
#include "tst_fieldtext.moc"
