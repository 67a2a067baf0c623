/*
 * Checks the two steps that turn the outcome of a drag's extraction into what the user is told.
 * dropResult() joins the entries refused before the extraction with the failures during it, and
 * dropSummary() makes a message and details from such a result. The first test feeds a hand-built
 * drag to dropResult(); the second builds results from counts alone and compares the text. The
 * input is plain values, so no archive is needed.
 */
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
    return {NameRefused, why};
}

} // namespace

void tst_DropReport::namesEveryEntryAsDragged()
{
    DragContents contents;
    // The drag held five entries, a to e. Only the three accepted ones are in entries, so an
    // extraction failure counts positions 0 to 2 there, while refused counts positions in the
    // whole drag.
    contents.entries = {{u"\\a"_s, {}, {}}, {u"\\c"_s, {}, {}}, {u"\\e"_s, {}, {}}};
    contents.draggedNames = {u"\\gfx\\a"_s, u"\\gfx\\c"_s, u"\\gfx\\e"_s};
    contents.refused = {{1, u"\\gfx\\..\\b"_s, failed(u"b"_s)}, {3, u"\\gfx\\d\\"_s, failed(u"d"_s)}};
    ExtractionResult extracted;
    extracted.writtenCount = 1;
    // Position 2 among the accepted entries is e, which is 4 in the drag once the refused 1 and 3
    // are stepped over. The short name has to give way to the one in draggedNames.
    extracted.failures = {{0, u"\\a"_s, failed(u"a"_s)}, {2, u"\\e"_s, failed(u"e"_s)}};

    const ExtractionResult dropped = dropResult(contents, extracted);
    QStringList entries;
    for (const EntryFailure &failure : dropped.failures)
        entries << u"%1 %2 %3"_s.arg(failure.entry).arg(failure.name, failure.failure.description);
    QCOMPARE(entries, (QStringList{u"0 \\gfx\\a a"_s, u"1 \\gfx\\..\\b b"_s, u"3 \\gfx\\d\\ d"_s,
                                   u"4 \\gfx\\e e"_s}));
    QCOMPARE(dropped.writtenCount, 1);
    QCOMPARE(dropped.total, 5);
}

void tst_DropReport::says_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("failedCount");
    QTest::addColumn<int>("untried");
    QTest::addColumn<QString>("says");  // empty: no message

    const QString refused = u"Error 32006 (a name that is refused), "_s;
    QTest::newRow("every entry given to the target") << 3 << 0 << 0 << QString();
    QTest::newRow("none given")
            << 0 << 3 << 0
            << u"3 of 3 dragged entries could not be dropped:\r\n"_s + refused
                       + u"3 entries:\r\n    \\e0: why 0\r\n    \\e1: why 1\r\n    \\e2: why 2\r\n"
                         u"Nothing was dropped."_s;
    QTest::newRow("one given")
            << 1 << 2 << 0
            << u"2 of 3 dragged entries could not be dropped:\r\n"_s + refused
                       + u"2 entries:\r\n    \\e0: why 0\r\n    \\e1: why 1\r\nThe other entry was "
                         u"given to the drop target."_s;
    // Five failures of seven entries: e0 to e2 are named and 5 - 3 = 2 are counted. The leading
    // dots make says() compare only the end of the message.
    QTest::newRow("the first three named, the others counted")
            << 2 << 5 << 0
            << u"...\r\n    \\e2: why 2\r\n    ... and 2 entries more, listed in the details.\r\n"
               u"The other 2 were given to the drop target."_s;
    // The 3 of 4 are the one failure plus the two entries left untried; 1 + 1 + 2 gives the total.
    QTest::newRow("a stop leaves the rest untried")
            << 1 << 1 << 2
            << u"3 of 4 dragged entries could not be dropped:\r\n"_s + refused
                       + u"1 entry:\r\n    \\e0: why 0\r\nA failure above stopped the extraction: "
                         u"the 2 entries not yet extracted were not tried.\r\nThe other entry was "
                         u"given to the drop target."_s;
}

void tst_DropReport::says()
{
    QFETCH(int, written);
    QFETCH(int, failedCount);
    QFETCH(int, untried);
    QFETCH(QString, says);
    ExtractionResult result;
    result.total = written + failedCount + untried;
    result.writtenCount = written;
    result.untriedCount = untried;
    for (int i = 0; i < failedCount; ++i)
        result.failures.push_back({i, u"\\e%1"_s.arg(i), failed(u"why %1"_s.arg(i))});
    const ExtractionSummary summary = dropSummary(result);
    if (says.isEmpty()) {
        QVERIFY(!summary.failure);
        return;
    }
    // Ends the test when there is no failure, so the lines below can dereference it.
    QVERIFY(summary.failure);
    QCOMPARE(summary.failure->number, int(EntriesNotExtracted));
    if (says.startsWith(u"..."_s))
        QVERIFY2(summary.failure->description.endsWith(says.sliced(3)),
                 qPrintable(summary.failure->description));
    else
        QCOMPARE(summary.failure->description, says);
    // The details name every one.
    QCOMPARE(summary.details.count(u"    \\e"_s), failedCount);
}

QTEST_GUILESS_MAIN(tst_DropReport)
#include "tst_dropreport.moc"
