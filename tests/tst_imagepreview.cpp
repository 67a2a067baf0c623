#include "arcwriter.h"
#include "testimagerows.h"
#include "core/preview/boundedentrydevice.h"
#include "core/preview/entrydevice.h"
#include "window/preview/imagepreview.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The image decode as the preview runs it, on the device its thread reads: what it tells and
// when, and where it stops.
class tst_ImagePreview final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void recognisedBeforeItIsRead();
    void worstHeadersStopAtTheReadLimit_data();
    void worstHeadersStopAtTheReadLimit();
    void stopEndsTheDecode_data();
    void stopEndsTheDecode();

private:
    // The entry, all of entry, or size bytes of zeros after it, in an archive of its own.
    std::unique_ptr<BoundedEntryDevice> device(const QByteArray &entry, qint32 size = 0,
                                               std::stop_token stop = {});

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ImagePreview::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

std::unique_ptr<BoundedEntryDevice> tst_ImagePreview::device(const QByteArray &entry, qint32 size,
                                                             std::stop_token stop)
{
    const QString path = m_dir->filePath(u"game.arc"_s);
    const bool written = size > 0 ? writeSparseArchive(path, "image", size, {{0, entry}})
                                  : ArcWriter().entry("image", entry).writeTo(path);
    if (!written)
        return nullptr;
    auto opened = EntryDevice::openEntry(path, std::nullopt, u"88"_s,
                                         QString::number(size > 0 ? size : entry.size()));
    if (!std::holds_alternative<std::unique_ptr<EntryDevice>>(opened))
        return nullptr;
    return std::make_unique<BoundedEntryDevice>(
            std::move(std::get<std::unique_ptr<EntryDevice>>(opened)), ImageReadLimit,
            std::move(stop));
}

void tst_ImagePreview::recognisedBeforeItIsRead()
{
    QImage image(37, 23, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const auto entry = device(encodedImage(image, "PNG"));
    QVERIFY(entry);
    std::vector<ImagePreview> told;
    const std::optional<ImagePreview> read =
            readImagePreview(*entry, [&told](const ImagePreview &preview) { told.push_back(preview); });
    QVERIFY(read);
    QCOMPARE(read->image.convertToFormat(QImage::Format_RGB32), image);
    QCOMPARE(read->problem, QString());
    QCOMPARE(told.size(), 1u);
    QVERIFY(told[0].image.isNull());
    QCOMPARE(told[0].format, "png");
    QCOMPARE(told[0].size, QSize(37, 23));
}

void tst_ImagePreview::worstHeadersStopAtTheReadLimit_data()
{
    addWorstImageHeaderRows();
}

void tst_ImagePreview::worstHeadersStopAtTheReadLimit()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, format);
    if (!readerIsHere(format))
        QSKIP("no reader for the format here");

    const auto entry = device(header, 0x7FFFFFFF);
    QVERIFY(entry);
    const std::optional<ImagePreview> read = readImagePreview(*entry);
    QVERIFY(entry->bytesRead() <= ImageReadLimit);
    QVERIFY(read);
    QVERIFY(read->image.isNull());
    QCOMPARE(read->problem, u"The image is larger than 256 MiB and is not shown."_s);
    QVERIFY(entry->limitReached());
    // Where the reader takes the bytes only once it has read the whole image, none took them.
    QVERIFY(read->format.isEmpty() || read->format == format);
}

void tst_ImagePreview::stopEndsTheDecode_data()
{
    QTest::addColumn<bool>("beforeTheStart");
    QTest::newRow("before the start: nothing is read") << true;
    QTest::newRow("once recognised: the pixels are not read") << false;
}

void tst_ImagePreview::stopEndsTheDecode()
{
    QFETCH(bool, beforeTheStart);

    // 16 MiB of pixels, stored as they are.
    QImage image(2048, 2048, QImage::Format_ARGB32);
    image.fill(Qt::red);
    std::stop_source stop;
    const auto entry = device(encodedImage(image, "BMP"), 0, stop.get_token());
    QVERIFY(entry);
    if (beforeTheStart)
        stop.request_stop();
    qint64 readWhenRecognised = -1;
    const std::optional<ImagePreview> read = readImagePreview(*entry, [&](const ImagePreview &) {
        readWhenRecognised = entry->bytesRead();
        stop.request_stop();
    });
    QVERIFY(!read);
    if (beforeTheStart) {
        QCOMPARE(readWhenRecognised, -1);
        QCOMPARE(entry->bytesRead(), 0);
    } else {
        QVERIFY(readWhenRecognised >= 0);
        // No more than what the device had buffered.
        QVERIFY(entry->bytesRead() - readWhenRecognised <= 64 << 10);
    }
}

QTEST_GUILESS_MAIN(tst_ImagePreview)
#include "tst_imagepreview.moc"
