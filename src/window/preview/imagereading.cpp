#include "window/preview/imagereading.h"

#include "core/preview/boundedentrydevice.h"

#include <QCoreApplication>
#include <QThreadPool>

ImageReading::ImageReading(const EntryDevice::Place &place, const QString &entryName,
                           const Subimage &subimage, std::stop_token stop)
    : m_place(place)
    , m_entryName(entryName)
    , m_subimage(subimage)
    , m_stop(std::move(stop))
{
}

ImageReading::~ImageReading() = default;

void ImageReading::start()
{
    // Of no thread from now on: its own thread signals from it and deletes it.
    moveToThread(nullptr);
    threads().start(this);
}

QThreadPool &ImageReading::threads()
{
    // Deleted with the application, after its windows: the readings left are stopped by then.
    static QThreadPool *const pool = new QThreadPool(QCoreApplication::instance());
    return *pool;
}

void ImageReading::run()
{
    std::variant<std::unique_ptr<EntryDevice>, Failure> entry = EntryDevice::openAgain(m_place);
    if (const Failure *failure = std::get_if<Failure>(&entry)) {
        emit read(unreadableImage({}, *failure));
        return;
    }
    BoundedEntryDevice device(std::move(std::get<std::unique_ptr<EntryDevice>>(entry)),
                              ImageReadLimit, m_stop);
    const std::optional<ImagePreview> image = readImagePreview(
            device, m_entryName, m_subimage,
            [this](const ImagePreview &told) { emit recognised(told); });
    if (image)
        emit read(*image);
}
