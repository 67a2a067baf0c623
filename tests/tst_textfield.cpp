#include "window/textfield.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The field widget keeps exactly what the field rule keeps, and hands it back unchanged.
class tst_TextField final : public QObject
{
    Q_OBJECT

private slots:
    void keepsTextBeforeNul_data();
    void keepsTextBeforeNul();
};

void tst_TextField::keepsTextBeforeNul_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("plain") << u"\\data\\a.bin"_s << u"\\data\\a.bin"_s;
    QTest::newRow("NUL filling") << u"\\abc\0\0\0"_s << u"\\abc"_s;
    QTest::newRow("NUL first") << u"\0abc"_s << QString();
    QTest::newRow("spaces are not trimmed by the field") << u"  a  "_s << u"  a  "_s;
    QTest::newRow("control characters stay") << u"\x01\t\r\n\x7F"_s << u"\x01\t\r\n\x7F"_s;
    QTest::newRow("65 characters") << u"\\"_s + QString(64, u'x') << u"\\"_s + QString(64, u'x');
    QTest::newRow("non-ASCII") << u"\\Müll€\u0081"_s << u"\\Müll€\u0081"_s;
}

void tst_TextField::keepsTextBeforeNul()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    TextField field;
    field.setFieldText(text);
    QCOMPARE(field.fieldText(), kept);
}

QTEST_MAIN(tst_TextField)
#include "tst_textfield.moc"
