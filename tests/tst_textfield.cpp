#include "window/textfield.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The field widget: what it keeps of a text set into it (the rule itself is tst_FieldText's),
// of a text pasted into it, and where a long text shows from.
class tst_TextField final : public QObject
{
    Q_OBJECT

private slots:
    void keepsTextBeforeNul();
    void keepsWhatIsPasted();
    void showsALongTextFromItsStart();
};

void tst_TextField::keepsTextBeforeNul()
{
    TextField field;
    field.setFieldText(u"\\abc\0\0\0"_s);
    QCOMPARE(field.fieldText(), u"\\abc"_s);
}

// A NUL pasted in stays: it is Extract that refuses such a name, saying why.
void tst_TextField::keepsWhatIsPasted()
{
    TextField field;
    field.insert(u"\\..\0\\x"_s);
    QCOMPARE(field.fieldText(), u"\\..\0\\x"_s);
}

void tst_TextField::showsALongTextFromItsStart()
{
    TextField field;
    field.resize(60, field.sizeHint().height());
    field.setFieldText(u"\\"_s + QString(64, u'x'));
    QCOMPARE(field.cursorPosition(), 0);
}

QTEST_MAIN(tst_TextField)
#include "tst_textfield.moc"
