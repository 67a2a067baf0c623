#pragma once

#include "core/platform/decoderprocess.h"
#include "core/preview/entrydevice.h"
#include "decode/imagepreview.h"

#include <QObject>
#include <QRunnable>

#include <stop_token>

class QThreadPool;

// The image of a preview's entry, recognised and read by the decoder helper (DecoderProcess),
// never in the tool's process, within the limits of readImagePreview() and those the helper
// runs under. One of threads(), never the window's, starts the helper, hands it the entry and
// waits for its answers. What it finds comes as its signals, which receivers on the window's
// thread get queued; a receiver that is gone gets nothing. A helper that crashes, or meets its
// memory or time limit, makes a result that says "This image cannot be shown: " and why. Made,
// connected and then started; once started it belongs to its thread, which deletes it when the
// reading ends.
class ImageReading final : public QObject, public QRunnable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageReading)

public:
    // Of subimage of the entry at place, named entryName (whose extension chooses the reader
    // first), by decoder; stop kills the helper at once and ends the reading without a signal.
    ImageReading(const EntryDevice::Place &place, const QString &entryName,
                 const Subimage &subimage, const DecoderProgram &decoder, std::stop_token stop);
    ~ImageReading() override;

    void start();

    // The threads the readings run on, the sounds' (AudioReading) too, apart from the
    // application's pool, for which Qt's own image conversions wait on the window's thread.
    // The application waits for them when it ends; tests and benchmarks wait for them too.
    static QThreadPool &threads();

signals:
    // A reader has taken the entry's bytes: their format and size, no image yet.
    void recognised(const ImagePreview &image);
    // The image, or why it is not shown; not sent when the entry is no image.
    void read(const ImagePreview &image);

private:
    void run() override;

    EntryDevice::Place m_place;
    QString m_entryName;
    Subimage m_subimage;
    DecoderProgram m_decoder;
    std::stop_token m_stop;
};
