#include "window/preview/floatsampledevice.h"

#include <QTest>

#include <cstring>
#include <vector>

namespace {

QByteArray samples16(const std::vector<qint16> &samples)
{
    return QByteArray(reinterpret_cast<const char *>(samples.data()),
                      qsizetype(samples.size() * sizeof(qint16)));
}

std::vector<float> floatsOf(const QByteArray &bytes)
{
    std::vector<float> floats(std::size_t(bytes.size()) / 4);
    if (!floats.empty())
        std::memcpy(floats.data(), bytes.constData(), floats.size() * 4);
    return floats;
}

} // namespace

// 16-bit samples as a sound output that takes floats reads them: from where it seeks to, whole
// floats only, full scale at 1.
class tst_FloatSampleDevice final : public QObject
{
    Q_OBJECT

private slots:
    void readsFromThePosition_data();
    void readsFromThePosition();
};

void tst_FloatSampleDevice::readsFromThePosition_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("maxSize");
    QTest::addColumn<std::vector<float>>("floats");

    QTest::newRow("all from the start") << qint64(0) << qint64(100)
                                        << std::vector<float>{0.0f, 0.5f, -1.0f, 32767 / 32768.0f};
    QTest::newRow("from the third") << qint64(8) << qint64(100)
                                    << std::vector<float>{-1.0f, 32767 / 32768.0f};
    QTest::newRow("whole floats only") << qint64(4) << qint64(7) << std::vector<float>{0.5f};
    QTest::newRow("at the end") << qint64(16) << qint64(100) << std::vector<float>{};
}

void tst_FloatSampleDevice::readsFromThePosition()
{
    QFETCH(qint64, position);
    QFETCH(qint64, maxSize);
    QFETCH(std::vector<float>, floats);

    FloatSampleDevice device(samples16({0, 16384, -32768, 32767}));
    QCOMPARE(device.size(), 16);
    QVERIFY(device.seek(position));
    QCOMPARE(floatsOf(device.read(maxSize)), floats);
    QCOMPARE(device.pos(), position + qint64(floats.size() * 4));
}

QTEST_GUILESS_MAIN(tst_FloatSampleDevice)
#include "tst_floatsampledevice.moc"
