/*
 * Passes each text to capturedText() and compares the result with what is to be stored: the part
 * before the first NUL, without the spaces at either end.
 */
#include "core/archive/detailfields.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What a capture stores of a text put into a detail field.
class tst_DetailFields final : public QObject
{
    Q_OBJECT

private slots:
    void captured_data();
    void captured();
};

void tst_DetailFields::captured_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << u"\\data\\a.bin"_s << u"\\data\\a.bin"_s;
    // The literal keeps its NULs. The cut at the first one has to come before the trimming, or the
    // two spaces would not be at the end.
    QTest::newRow("trailing spaces before NULs") << u"\\abc  \0\0\0"_s << u"\\abc"_s;
    QTest::newRow("backslash shields leading spaces") << u"\\  abc"_s << u"\\  abc"_s;
    QTest::newRow("spaces at both ends") << u"  12  "_s << u"12"_s;
    QTest::newRow("only spaces") << u"   "_s << QString();
    QTest::newRow("only code 32 is trimmed") << u"\tabc\t"_s << u"\tabc\t"_s;
    QTest::newRow("no-break space stays") << u"abc\u00A0"_s << u"abc\u00A0"_s;
    QTest::newRow("spaces after NUL never count") << u"ab\0  "_s << u"ab"_s;
}

void tst_DetailFields::captured()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(capturedText(text), stored);
}

QTEST_GUILESS_MAIN(tst_DetailFields)
#include "tst_detailfields.moc"
