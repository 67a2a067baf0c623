#pragma once

#include "decode/imagepreview.h"
#include "core/preview/entrydevice.h"

#include <QObject>
#include <QRunnable>

#include <stop_token>

class QThreadPool;

// The image of a preview's entry, recognised and read on one of threads(), never on the
// window's, from a device of its own on the entry, within the limits of readImagePreview().
// What it finds comes as its signals, which receivers on the window's thread get queued; a
// receiver that is gone gets nothing. Made, connected and then started; once started it
// belongs to its thread, which deletes it when the reading ends.
class ImageReading final : public QObject, public QRunnable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageReading)

public:
    // Of subimage of the entry at place, named entryName (whose extension chooses the reader
    // first); stop ends the reading at its next read of the archive, without a signal.
    ImageReading(const EntryDevice::Place &place, const QString &entryName,
                 const Subimage &subimage, std::stop_token stop);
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
    std::stop_token m_stop;
};
