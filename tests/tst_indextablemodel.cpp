/*
 * Tests IndexTableModel by loading entries with setEntries() and reading the rows back through
 * data() in several roles. Entries come from short record lists or from the bytes of a whole
 * archive, whose header is cut off first. Texts, sort values, problems, map and sums are there
 * once the load returns. Kinds are not: they arrive through the event loop after findKinds(), for
 * a load that was given the archive's path.
 */
#include "arcwriter.h"
#include "core/archive/indextablemodel.h"
#include "indexarchives.h"
#include "recordcases.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The rows of the index window: their texts, what they sort by, and what comes with a load.
class tst_IndexTableModel final : public QObject
{
    Q_OBJECT

private slots:
    void headers();
    void rowsHoldTheTextsOfTheDetailFields();
    void namesShowControlCharactersAsTheirCodes();
    void columnsSortByValue_data();
    void columnsSortByValue();
    void aLoadBringsItsProblemsMapAndSums();
    void kindsComeOnceAskedFor();
};

void tst_IndexTableModel::headers()
{
    const IndexTableModel model;
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << model.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{u"#"_s, u"Name"_s, u"Type"_s, u"Offset"_s, u"Size"_s, u"End"_s,
                                  u"UNK1"_s, u"UNK2"_s, u"UNK3"_s, u"Problem"_s}));
}

// Every case of the load's formats: the same texts as the detail fields, and the end.
void tst_IndexTableModel::rowsHoldTheTextsOfTheDetailFields()
{
    IndexTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QByteArray archive = recordCasesArchive();
    // The records start behind the header, so that is skipped. The size passed is that of the
    // whole archive, header included.
    model.setEntries(EntryRecords(archive.mid(ArcIndex::HeaderSize), 1), archive.size());
    const std::vector<RecordCase> &cases = recordCases();
    QCOMPARE(model.rowCount(), int(cases.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
        const DetailTexts &texts = cases[std::size_t(row)].texts;
        const auto text = [&](int column) { return model.index(row, column).data().toString(); };
        QCOMPARE(text(IndexTableModel::NumberColumn), QString::number(row + 1));
        QCOMPARE(text(IndexTableModel::NameColumn), texts[FileNameField]);
        QCOMPARE(text(IndexTableModel::OffsetColumn), texts[OffsetField]);
        QCOMPARE(text(IndexTableModel::SizeColumn), texts[SizeField]);
        // Added in 64 bits, so that the sum of two 32-bit values can't wrap.
        QCOMPARE(text(IndexTableModel::EndColumn),
                 QString::number(texts[OffsetField].toLongLong() + texts[SizeField].toLongLong()));
        QCOMPARE(text(IndexTableModel::Unk1Column), texts[Unk1Field]);
        QCOMPARE(text(IndexTableModel::Unk2Column), texts[Unk2Field]);
        QCOMPARE(text(IndexTableModel::Unk3Column), texts[Unk3Field]);
        QCOMPARE(text(IndexTableModel::ProblemColumn), model.problems().text(row));
    }
}

void tst_IndexTableModel::namesShowControlCharactersAsTheirCodes()
{
    IndexTableModel model;
    const QByteArray archive = ArcWriter().entry("a\tb.txt", "1").bytes();
    model.setEntries(EntryRecords(archive.mid(ArcIndex::HeaderSize), 1), archive.size());
    // The tab, U+0009, is spelled out in brackets. The leading backslash is not in the name given
    // to the writer.
    QCOMPARE(model.index(0, IndexTableModel::NameColumn).data().toString(), u"\\a[U+0009]b.txt"_s);
}

void tst_IndexTableModel::columnsSortByValue_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending");  // the names in that order

    QTest::newRow("numbers restore the archive's order")
            << int(IndexTableModel::NumberColumn)
            << QStringList{u"\\b"_s, u"\\C"_s, u"\\a"_s, u"\\a2"_s};
    QTest::newRow("names by their text without regard to case")
            << int(IndexTableModel::NameColumn)
            << QStringList{u"\\a"_s, u"\\a2"_s, u"\\b"_s, u"\\C"_s};
    QTest::newRow("offsets as numbers, negative first")
            << int(IndexTableModel::OffsetColumn)
            << QStringList{u"\\a2"_s, u"\\C"_s, u"\\b"_s, u"\\a"_s};
    // The order is 9, 10, 20, 100; as texts, 100 would come before 20, and 9 last.
    QTest::newRow("sizes as numbers, not as texts")
            << int(IndexTableModel::SizeColumn)
            << QStringList{u"\\C"_s, u"\\a"_s, u"\\a2"_s, u"\\b"_s};
    // a ends at 2147483647 + 10 = 2147483657, which in signed 32 bits would turn negative and come
    // first. a2 ends at 15, C at 29 and b at 200.
    QTest::newRow("ends beyond 32 bits")
            << int(IndexTableModel::EndColumn)
            << QStringList{u"\\a2"_s, u"\\C"_s, u"\\b"_s, u"\\a"_s};
    // a holds 0x80000000, which read as signed would be the lowest value.
    QTest::newRow("UNK1 unsigned, from 2^31 on last")
            << int(IndexTableModel::Unk1Column)
            << QStringList{u"\\C"_s, u"\\b"_s, u"\\a2"_s, u"\\a"_s};
    // The order is 0x2, 0x9, 0xF, 0x10; compared as the texts 2, 9, F and 10, b would come first.
    QTest::newRow("UNK2 as numbers, not as hexadecimal texts")
            << int(IndexTableModel::Unk2Column)
            << QStringList{u"\\C"_s, u"\\a2"_s, u"\\a"_s, u"\\b"_s};
}

// Sorted as the window sorts, through a proxy that compares SortRole.
void tst_IndexTableModel::columnsSortByValue()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);
    IndexTableModel model;
    // Each record gives name, UNK1, size, UNK2, a zero and the offset. The expected orders rest on
    // these values, so changing one can upset several data rows.
    model.setEntries(entryRecords({{"b", 9, 100, 0x10, 0, 100},
                                   {"C", 8, 9, 0x2, 0, 20},
                                   {"a", 0x80000000u, 10, 0xF, 0, 0x7FFFFFFF},
                                   {"a2", 10, 20, 0x9, 0, -5}}),
                     1000);
    QSortFilterProxyModel rows;
    rows.setSourceModel(&model);
    rows.setSortRole(IndexTableModel::SortRole);
    rows.setSortCaseSensitivity(Qt::CaseInsensitive);
    rows.sort(column, Qt::AscendingOrder);
    QStringList names;
    for (int row = 0; row < rows.rowCount(); ++row)
        names << rows.index(row, IndexTableModel::NameColumn).data().toString();
    QCOMPARE(names, ascending);
}

void tst_IndexTableModel::aLoadBringsItsProblemsMapAndSums()
{
    IndexTableModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The first entry covers 168 to 268. The second runs from 400 to 500, past the end at 450, and
    // covers only up to it. That leaves 268 to 400, 132 bytes, uncovered.
    model.setEntries(entryRecords({{"a", 0, 100, 0, 0, 168}, {"a", 0, 100, 0, 0, 400}}), 450);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.problems().count(), 1);
    QVERIFY(model.index(1, IndexTableModel::ProblemColumn).data().toString().contains(u"past the end"_s));
    QCOMPARE(model.sums(), (IndexSums{2, 200, 450, 400 - 268}));
    QCOMPARE(model.map().archiveSize(), 450);

    // An empty load is a reset of its own and has to clear what the earlier one left.
    model.setEntries(EntryRecords(), 0);
    QCOMPARE(reset.size(), 2);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.problems().count(), 0);
    QVERIFY(model.map().segments().empty());
}

void tst_IndexTableModel::kindsComeOnceAskedFor()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"game.arc"_s);
    // said.tga holds plain words yet is expected as TGA, so there the name decides. The other two
    // have no extension and are told by their contents.
    const ArcWriter writer = ArcWriter()
                                     .entry("said.tga", "words")
                                     .entry("image", QByteArray::fromHex("89504e470d0a1a0a0000"))
                                     .entry("notes", "words");
    QVERIFY(writer.writeTo(path));
    const QByteArray bytes = writer.bytes();
    IndexTableModel model;
    // Just the three records are taken, since the entries' contents follow them in the archive.
    // The path lets the model get at those contents later.
    model.setEntries(EntryRecords(bytes.mid(ArcIndex::HeaderSize, 3 * ArcIndex::RecordSize), 1),
                     bytes.size(), path);
    const auto column = [&](int role) {
        QVariantList values;
        for (int row = 0; row < model.rowCount(); ++row)
            values << model.index(row, IndexTableModel::TypeColumn).data(role);
        return values;
    };
    QCOMPARE(model.kindsPending(), 3);
    QCOMPARE(column(Qt::DisplayRole), (QVariantList{QString(), QString(), QString()}));
    QCOMPARE(column(IndexTableModel::KindRole), (QVariantList{-1, -1, -1}));

    // Both spies are in place before the search starts, so no signal is missed.
    QSignalSpy found(&model, &IndexTableModel::kindsFound);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.findKinds();
    // Runs the event loop until the signal comes or the wait times out. A kindsFound sent from
    // inside findKinds() itself would not end the wait.
    QVERIFY(found.wait());
    QCOMPARE(model.kindsPending(), 0);
    QCOMPARE(column(Qt::DisplayRole), (QVariantList{u"TGA"_s, u"PNG"_s, u"Text"_s}));
    QCOMPARE(column(IndexTableModel::KindRole),
             (QVariantList{int(EntryKind::Tga), int(EntryKind::Png), int(EntryKind::Text)}));
    // In the order EntryKind lists them.
    QCOMPARE(column(IndexTableModel::SortRole),
             (QVariantList{int(EntryKind::Tga), int(EntryKind::Png), int(EntryKind::Text)}));
    QVERIFY(!changed.isEmpty());
    // Arguments 0 and 1 are the top left and bottom right of the changed range. With both in the
    // type column, no other column was announced as changed.
    for (const QList<QVariant> &change : std::as_const(changed)) {
        QCOMPARE(change[0].toModelIndex().column(), int(IndexTableModel::TypeColumn));
        QCOMPARE(change[1].toModelIndex().column(), int(IndexTableModel::TypeColumn));
    }
    // Once for each load.
    model.findKinds();
    // Delivers events already waiting, so a second kindsFound among them would raise the count.
    QCoreApplication::processEvents();
    QCOMPARE(found.size(), 1);
}

QTEST_GUILESS_MAIN(tst_IndexTableModel)
#include "tst_indextablemodel.moc"
