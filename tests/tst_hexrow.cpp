#include "arcwriter.h"
#include "core/preview/entrydevice.h"
#include "core/preview/hexrow.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 TwoGiB = 0x7FFFFFFF;  // the largest size an entry can have

// Letters, controls, Windows-1252's own characters and its unassigned bytes, the soft hyphen.
const QByteArray Pattern = QByteArrayLiteral("Hi\x00\x09\x7F\x80\x81\x8D\x9F\xA0\xAD\xE9\xFF~ Z!");

// A row as the hex view shows it: offsetsAndHex, then chars where the characters stand.
QString row(const QString &offsetsAndHex, const QString &chars)
{
    return offsetsAndHex.leftJustified(hexCharColumn(0), u' ') + chars;
}

} // namespace

// The rows of the hex view, read from entries through the device a preview reads them with.
class tst_HexRow final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void rowCount_data();
    void rowCount();
    void rows_data();
    void rows();
    void headingStandsOverItsColumns();
    void copiedBytesBreakWhereRowsEnd_data();
    void copiedBytesBreakWhereRowsEnd();

private:
    QString archive(qint64 size) const;

    QTemporaryDir m_dir;
};

void tst_HexRow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (qint64 size : {0, 1, 15, 16, 17})
        QVERIFY(ArcWriter().entry("entry.bin", Pattern.left(size)).writeTo(archive(size)));
    QVERIFY(writeSparseArchive(archive(TwoGiB), "big.bin", TwoGiB,
                               {{0x40000000, "Middle of 2 GiB!"}, {0x7FFFFFF8, "the end"}}));
}

QString tst_HexRow::archive(qint64 size) const
{
    return m_dir.filePath(u"%1.arc"_s.arg(size));
}

void tst_HexRow::rowCount_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("rows");
    QTest::newRow("0 bytes: none") << qint64(0) << qint64(0);
    QTest::newRow("1 byte") << qint64(1) << qint64(1);
    QTest::newRow("15 bytes") << qint64(15) << qint64(1);
    QTest::newRow("16 bytes") << qint64(16) << qint64(1);
    QTest::newRow("17 bytes: a second, short row") << qint64(17) << qint64(2);
    QTest::newRow("2 GiB") << qint64(TwoGiB) << qint64(0x8000000);
}

void tst_HexRow::rowCount()
{
    QFETCH(qint64, size);
    QFETCH(qint64, rows);
    QCOMPARE(hexRowCount(size), rows);
}

void tst_HexRow::rows_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("row");
    QTest::addColumn<QString>("text");  // empty: the entry has no bytes there

    const QString full = u"Hi...€..Ÿ\u00A0.éÿ~ Z"_s;
    QTest::newRow("0 bytes: nothing at the start") << qint64(0) << qint64(0) << QString();
    QTest::newRow("1 byte: start and end")
            << qint64(1) << qint64(0) << row(u"00000058  00000000  48"_s, u"H"_s);
    QTest::newRow("15 bytes: a short row, the characters in their column")
            << qint64(15) << qint64(0)
            << row(u"00000058  00000000  48 69 00 09 7F 80 81 8D  9F A0 AD E9 FF 7E 20"_s,
                   full.left(15));
    QTest::newRow("16 bytes: one full row")
            << qint64(16) << qint64(0)
            << row(u"00000058  00000000  48 69 00 09 7F 80 81 8D  9F A0 AD E9 FF 7E 20 5A"_s, full);
    QTest::newRow("16 bytes: nothing after the end") << qint64(16) << qint64(1) << QString();
    QTest::newRow("17 bytes: start")
            << qint64(17) << qint64(0)
            << row(u"00000058  00000000  48 69 00 09 7F 80 81 8D  9F A0 AD E9 FF 7E 20 5A"_s, full);
    QTest::newRow("17 bytes: end, one byte")
            << qint64(17) << qint64(1) << row(u"00000068  00000010  21"_s, u"!"_s);
    QTest::newRow("2 GiB: start")
            << qint64(TwoGiB) << qint64(0)
            << row(u"00000058  00000000  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"_s,
                   QString(16, u'.'));
    QTest::newRow("2 GiB: middle")
            << qint64(TwoGiB) << qint64(0x4000000)
            << row(u"40000058  40000000  4D 69 64 64 6C 65 20 6F  66 20 32 20 47 69 42 21"_s,
                   u"Middle of 2 GiB!"_s);
    QTest::newRow("2 GiB: end, past 32 bits in the archive")
            << qint64(TwoGiB) << qint64(0x7FFFFFF)
            << row(u"80000048  7FFFFFF0  00 00 00 00 00 00 00 00  74 68 65 20 65 6E 64"_s,
                   u"........the end"_s);
    QTest::newRow("2 GiB: nothing after the end") << qint64(TwoGiB) << qint64(0x8000000) << QString();
}

void tst_HexRow::rows()
{
    QFETCH(qint64, size);
    QFETCH(qint64, row);
    QFETCH(QString, text);

    auto opened = EntryDevice::openEntry(archive(size), std::nullopt, u"88"_s, QString::number(size));
    QVERIFY(std::holds_alternative<std::unique_ptr<EntryDevice>>(opened));
    const EntryDevice &entry = *std::get<std::unique_ptr<EntryDevice>>(opened);
    QCOMPARE(row < hexRowCount(size), !text.isEmpty());

    char bytes[HexRowBytes];
    std::size_t got = 0;
    QVERIFY(!entry.readAt(row * HexRowBytes, bytes, got));
    if (text.isEmpty()) {
        QCOMPARE(got, 0u);
        return;
    }
    QCOMPARE(hexRowText(entry.archiveOffset(), row * HexRowBytes, QByteArrayView(bytes, qsizetype(got))),
             text);
}

void tst_HexRow::headingStandsOverItsColumns()
{
    const QString heading = hexHeading();
    QCOMPARE(heading.indexOf(u"Entry"_s), 10);
    QCOMPARE(heading.indexOf(u"00"_s), hexDigitsColumn(0));
    QCOMPARE(heading.indexOf(u"08"_s), hexDigitsColumn(8));
    QCOMPARE(heading.indexOf(u"0F"_s), hexDigitsColumn(15));
    QCOMPARE(heading.indexOf(u"Windows-1252"_s), hexCharColumn(0));
    QCOMPARE(hexCharColumn(15) + 1, HexRowWidth);
}

void tst_HexRow::copiedBytesBreakWhereRowsEnd_data()
{
    QTest::addColumn<qint64>("entryOffset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << QByteArray() << QString();
    QTest::newRow("within a row") << qint64(3) << QByteArray("Hello") << u"48 65 6C 6C 6F"_s;
    QTest::newRow("across the end of a row") << qint64(14) << QByteArrayLiteral("\x00\xFF\x0A\x7F")
                                             << u"00 FF\n0A 7F"_s;
    QTest::newRow("a whole row, from its start") << qint64(32) << QByteArray(16, '\xAB')
                                                 << QStringList(16, u"AB"_s).join(u' ');
}

void tst_HexRow::copiedBytesBreakWhereRowsEnd()
{
    QFETCH(qint64, entryOffset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(hexBytesText(entryOffset, bytes), text);
}

QTEST_GUILESS_MAIN(tst_HexRow)
#include "tst_hexrow.moc"
