#include "core/preview/entrydevice.h"

#include "core/archive/listedarchive.h"

#include <QDir>

#include <algorithm>

std::variant<std::unique_ptr<EntryDevice>, Failure>
EntryDevice::openEntry(const QString &archivePath, const std::optional<FileStamp> &listed,
                       const QString &offsetText, const QString &sizeText)
{
    const std::variant<EntryRange, Failure> range = entryRange(offsetText, sizeText);
    if (const Failure *failure = std::get_if<Failure>(&range))
        return *failure;
    return openRange(archivePath, listed, std::get<EntryRange>(range));
}

std::variant<std::unique_ptr<EntryDevice>, Failure> EntryDevice::openAgain(const Place &place)
{
    return openRange(place.archivePath, place.archive, place.range);
}

std::variant<std::unique_ptr<EntryDevice>, Failure>
EntryDevice::openRange(const QString &archivePath, const std::optional<FileStamp> &listed,
                       const EntryRange &range)
{
    std::unique_ptr<EntryDevice> device(new EntryDevice(range));
    Place &place = device->m_place;
    if (auto failure = openListedArchive(archivePath, listed, device->m_archive, place.archive))
        return *failure;
    place.archivePath = archivePath;
    device->m_shownArchive = QDir::toNativeSeparators(archivePath);
    if (auto failure = rangePastEnd(range, place.archive.size))
        return *failure;

    device->QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return device;
}

std::variant<std::unique_ptr<EntryDevice>, std::error_code>
EntryDevice::overFile(NativeHandle handle, const EntryRange &range)
{
    std::unique_ptr<EntryDevice> device(new EntryDevice(range));
    if (std::error_code error = device->m_archive.adopt(handle))
        return error;
    FileStamp &stamp = device->m_place.archive;
    if (std::error_code error = device->m_archive.stamp(stamp))
        return error;
    if (range.offset < 0 || range.size < 0 || range.offset > stamp.size
        || range.size > stamp.size - range.offset)
        return std::make_error_code(std::errc::invalid_argument);
    device->QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return device;
}

EntryDevice::EntryDevice(const EntryRange &range)
{
    m_place.range = range;
}

std::error_code EntryDevice::readAt(qint64 position, std::span<char> buffer,
                                    std::size_t &count) const
{
    count = 0;
    const EntryRange &range = m_place.range;
    const qint64 left = std::max<qint64>(0, range.size - position);
    const std::size_t want = std::size_t(std::min<qint64>(qint64(buffer.size()), left));
    if (want == 0)
        return {};
    return m_archive.readAt(range.offset + position, buffer.first(want), count);
}

qint64 EntryDevice::readData(char *data, qint64 maxSize)
{
    std::size_t count = 0;
    if (std::error_code error = readAt(pos(), {data, std::size_t(maxSize)}, count)) {
        setErrorString(systemFailure(error, FailedOn::Archive, m_shownArchive).description);
        return -1;
    }
    return qint64(count);
}

qint64 EntryDevice::writeData(const char *, qint64)
{
    return -1;
}
