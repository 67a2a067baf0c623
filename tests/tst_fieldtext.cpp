#include "core/text/fieldtext.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What a detail field keeps of a text, and how a message quotes one.
class tst_FieldText final : public QObject
{
    Q_OBJECT

private slots:
    void beforeNul_data();
    void beforeNul();
    void shown_data();
    void shown();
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

void tst_FieldText::shown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no control character") << u"\\a\\b.txt"_s << u"\\a\\b.txt"_s;
    QTest::newRow("a NUL") << u"\\..\u0000\\x"_s << u"\\..[U+0000]\\x"_s;
    QTest::newRow("a tab and a bell") << u"a\tb\u0007"_s << u"a[U+0009]b[U+0007]"_s;
    QTest::newRow("a delete") << u"\u007F"_s << u"[U+007F]"_s;
    QTest::newRow("C1 controls, the first and the last")
            << u"a\u0080b\u009F"_s << u"a[U+0080]b[U+009F]"_s;
    QTest::newRow("no-break space and letters beyond ASCII stay") << u"\u00A0Müll"_s << u"\u00A0Müll"_s;
}

void tst_FieldText::shown()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(shownText(text), shown);
}

QTEST_GUILESS_MAIN(tst_FieldText)
#include "tst_fieldtext.moc"
