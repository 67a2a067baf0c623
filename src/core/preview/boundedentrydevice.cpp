#include "core/preview/boundedentrydevice.h"

#include "core/preview/entrydevice.h"

#include <algorithm>
#include <span>

using namespace Qt::StringLiterals;

namespace {

// One read of the archive at most, so that a stop ends even a read of all of the entry soon.
constexpr qint64 ChunkBytes = qint64(1) << 20;

} // namespace

BoundedEntryDevice::BoundedEntryDevice(std::unique_ptr<EntryDevice> entry, qint64 readLimit,
                                       std::stop_token stop)
    : m_entry(std::move(entry))
    , m_readLimit(readLimit)
    , m_stop(std::move(stop))
{
    QIODevice::open(QIODevice::ReadOnly);
}

BoundedEntryDevice::~BoundedEntryDevice() = default;

qint64 BoundedEntryDevice::size() const
{
    return m_entry->size();
}

qint64 BoundedEntryDevice::readData(char *data, qint64 maxSize)
{
    // Buffered, the device reads at pos() only when what it buffered is used up.
    const qint64 position = pos();
    qint64 done = 0;
    while (done < maxSize) {
        if (m_stop.stop_requested()) {
            setErrorString(u"The preview was closed."_s);
            break;
        }
        if (m_bytesRead >= m_readLimit) {
            m_limitReached = true;
            setErrorString(u"The image is larger than the preview reads."_s);
            break;
        }
        const qint64 want = std::min({maxSize - done, m_readLimit - m_bytesRead, ChunkBytes});
        std::size_t count = 0;
        const std::span<char> into(data + done, std::size_t(want));
        if (std::error_code error = m_entry->readAt(position + done, into, count)) {
            if (!m_failure)
                m_failure = systemFailure(error, FailedOn::Archive, m_entry->shownArchive());
            setErrorString(m_failure->description);
            break;
        }
        m_bytesRead += qint64(count);
        done += qint64(count);
        if (qint64(count) < want)
            return done;  // the entry's end
    }
    // What arrived before a failure still counts; the next read fails.
    return done > 0 || maxSize == 0 ? done : -1;
}

qint64 BoundedEntryDevice::writeData(const char *, qint64)
{
    return -1;
}
