#include "core/archive/entrytable.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_EntryTable final : public QObject
{
    Q_OBJECT

private slots:
    void startsWithColumnZeroOnly();
    void columnsNumberOn();
    void captureTrimsAndStores();
    void columnsKeepTheirTextsAsTheTableGrows();
};

void tst_EntryTable::startsWithColumnZeroOnly()
{
    const EntryTable table;
    QCOMPARE(table.lastColumn(), 0);
    for (const QString &text : table.column(0))
        QVERIFY(text.isEmpty());
}

void tst_EntryTable::columnsNumberOn()
{
    EntryTable table;
    QCOMPARE(table.appendColumn(), 1);
    QCOMPARE(table.appendColumn(), 2);
    QCOMPARE(table.lastColumn(), 2);
    for (const QString &text : table.column(2))
        QVERIFY(text.isEmpty());
}

void tst_EntryTable::captureTrimsAndStores()
{
    EntryTable table;
    const int column = table.appendColumn();
    table.captureFields(column, {u"\\ name  \0\0"_s, u" 12"_s, u"34 "_s, u"A"_s, u"8000"_s, u"0"_s});
    const DetailTexts stored = {u"\\ name"_s, u"12"_s, u"34"_s, u"A"_s, u"8000"_s, u"0"_s};
    QCOMPARE(table.column(column), stored);
}

void tst_EntryTable::columnsKeepTheirTextsAsTheTableGrows()
{
    EntryTable table;
    for (int i = 1; i <= 1000; ++i) {
        DetailTexts fields;
        fields[FileNameField] = u"\\%1"_s.arg(i);
        table.captureFields(table.appendColumn(), fields);
    }
    QCOMPARE(table.lastColumn(), 1000);
    QCOMPARE(table.column(1)[FileNameField], u"\\1"_s);
    QCOMPARE(table.column(1000)[FileNameField], u"\\1000"_s);
}

QTEST_GUILESS_MAIN(tst_EntryTable)
#include "tst_entrytable.moc"
