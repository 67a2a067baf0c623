#include "core/archive/arcindex.h"
#include "arcwriter.h"

#include <QTest>

// Decoding is little-endian whatever the host: the values near the sign bits show it.
class tst_ArcIndex final : public QObject
{
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void record_data();
    void record();
};

void tst_ArcIndex::header_data()
{
    QTest::addColumn<quint16>("field");
    QTest::addColumn<qint16>("count");
    QTest::newRow("zero") << quint16(0) << qint16(0);
    QTest::newRow("small") << quint16(0x0102) << qint16(0x0304);
    QTest::newRow("largest count") << quint16(0x7FFF) << qint16(0x7FFF);
    QTest::newRow("0x8000 is negative") << quint16(0x8000) << qint16(-0x8000);
    QTest::newRow("0xFFFF is -1") << quint16(0xFFFF) << qint16(-1);
}

void tst_ArcIndex::header()
{
    QFETCH(quint16, field);
    QFETCH(qint16, count);
    const QByteArray bytes = ArcWriter().signature("SIGN").headerField(field).count(count).bytes();
    const ArcIndex::Header header = ArcIndex::readHeader(bytes.constData());
    QCOMPARE(header.signature, QByteArrayView("SIGN"));
    QCOMPARE(header.headerField, field);
    QCOMPARE(header.count, count);
}

void tst_ArcIndex::record_data()
{
    QTest::addColumn<quint32>("unk1");
    QTest::addColumn<qint32>("size");
    QTest::addColumn<quint16>("unk2");
    QTest::addColumn<quint16>("unk3");
    QTest::addColumn<qint32>("offset");
    QTest::newRow("distinct bytes") << 0x01020304u << 0x05060708 << quint16(0x090A)
                                    << quint16(0x0B0C) << 0x0D0E0F10;
    QTest::newRow("below the sign bits") << 0x7FFFFFFFu << 0x7FFFFFFF << quint16(0x7FFF)
                                         << quint16(0x7FFF) << 0x7FFFFFFF;
    QTest::newRow("sign bits") << 0x80000000u << qint32(0x80000000) << quint16(0x8000)
                               << quint16(0x8000) << qint32(0x80000000);
    QTest::newRow("all ones") << 0xFFFFFFFFu << -1 << quint16(0xFFFF) << quint16(0xFFFF) << -1;
}

void tst_ArcIndex::record()
{
    QFETCH(quint32, unk1);
    QFETCH(qint32, size);
    QFETCH(quint16, unk2);
    QFETCH(quint16, unk3);
    QFETCH(qint32, offset);
    const QByteArray name(64, 'n');
    const QByteArray bytes =
            ArcWriter().record({name, unk1, size, unk2, unk3, offset}).bytes();
    const ArcIndex::Record record = ArcIndex::readRecord(bytes.constData() + ArcIndex::HeaderSize);
    QCOMPARE(record.name, QByteArrayView(name));
    QCOMPARE(record.unk1, unk1);
    QCOMPARE(record.size, size);
    QCOMPARE(record.unk2, unk2);
    QCOMPARE(record.unk3, unk3);
    QCOMPARE(record.offset, offset);
}

QTEST_GUILESS_MAIN(tst_ArcIndex)
#include "tst_arcindex.moc"
