#include "core/dragout/dropreport.h"

#include <QTest>

using namespace Qt::StringLiterals;

// What a drag's message says of the entries that did not arrive: those refused before the drag
// and those whose extraction failed, in the drag's order, by the names they were dragged under.
class tst_DropReport final : public QObject
{
    Q_OBJECT

private slots:
    void namesEveryEntryAsDragged();
    void says_data();
    void says();
};

namespace {

Failure failed(const QString &why)
{
    return {32099, why};
}

} // namespace

void tst_DropReport::namesEveryEntryAsDragged()
{
    DragContents contents;
    contents.entries = {{u"\\a"_s, {}, {}}, {u"\\c"_s, {}, {}}, {u"\\e"_s, {}, {}}};
    contents.draggedNames = {u"\\gfx\\a"_s, u"\\gfx\\c"_s, u"\\gfx\\e"_s};
    contents.refused = {{1, u"\\gfx\\..\\b"_s, failed(u"b"_s)}, {3, u"\\gfx\\d\\"_s, failed(u"d"_s)}};
    ExtractionResult extracted;
    extracted.writtenCount = 1;
    extracted.failures = {{0, u"\\a"_s, failed(u"a"_s)}, {2, u"\\e"_s, failed(u"e"_s)}};

    const ExtractionResult dropped = dropResult(contents, extracted);
    QStringList entries;
    for (const EntryFailure &failure : dropped.failures)
        entries << u"%1 %2 %3"_s.arg(failure.entry).arg(failure.name, failure.failure.description);
    QCOMPARE(entries, (QStringList{u"0 \\gfx\\a a"_s, u"1 \\gfx\\..\\b b"_s, u"3 \\gfx\\d\\ d"_s,
                                   u"4 \\gfx\\e e"_s}));
    QCOMPARE(dropped.writtenCount, 1);
}

void tst_DropReport::says_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("failedCount");
    QTest::addColumn<QString>("says");  // empty: no message

    QTest::newRow("every entry given to the target") << 3 << 0 << QString();
    QTest::newRow("none given")
            << 0 << 3 << u"3 of 3 dragged entries could not be dropped:\r\n\\e0: error 32099, "
                         u"why 0\r\n\\e1: error 32099, why 1\r\n\\e2: error 32099, why 2\r\n"
                         u"Nothing was dropped."_s;
    QTest::newRow("one given")
            << 1 << 2 << u"2 of 3 dragged entries could not be dropped:\r\n\\e0: error 32099, "
                         u"why 0\r\n\\e1: error 32099, why 1\r\nThe other entry was given to "
                         u"the drop target."_s;
    QTest::newRow("the first five named, the others counted")
            << 2 << 7 << u"...\r\n\\e4: error 32099, why 4\r\n... and 2 more, listed in the "
                         u"details.\r\nThe other 2 were given to the drop target."_s;
}

void tst_DropReport::says()
{
    QFETCH(int, written);
    QFETCH(int, failedCount);
    QFETCH(QString, says);
    ExtractionResult result;
    result.writtenCount = written;
    for (int i = 0; i < failedCount; ++i)
        result.failures.push_back({i, u"\\e%1"_s.arg(i), failed(u"why %1"_s.arg(i))});
    const std::optional<Failure> failure = dropFailure(result, written + failedCount);
    if (says.isEmpty()) {
        QVERIFY(!failure);
        return;
    }
    QVERIFY(failure);
    QCOMPARE(failure->number, int(EntriesNotExtracted));
    if (says.startsWith(u"..."_s))
        QVERIFY2(failure->description.endsWith(says.sliced(3)), qPrintable(failure->description));
    else
        QCOMPARE(failure->description, says);
}

QTEST_GUILESS_MAIN(tst_DropReport)
#include "tst_dropreport.moc"
