#pragma once

#include "core/failure.h"

#include <QIODevice>

#include <memory>
#include <optional>
#include <stop_token>

class EntryDevice;

// An entry as a decoder that may be handed any bytes reads it, on a thread of its own: buffered,
// so that a read of a line or of a byte costs no read of the archive each; at most readLimit
// bytes from the archive in all, reads again after a seek back included; and none once stop is
// requested. A read past the limit or after the stop fails, and so the decoder gives up. The
// device and its entry belong to the thread that reads them.
class BoundedEntryDevice final : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BoundedEntryDevice)

public:
    BoundedEntryDevice(std::unique_ptr<EntryDevice> entry, qint64 readLimit, std::stop_token stop);
    ~BoundedEntryDevice() override;

    qint64 size() const override;
    bool isSequential() const override { return false; }

    // How many bytes have come from the archive so far.
    qint64 bytesRead() const { return m_bytesRead; }
    // A read has failed because it would have gone past the limit.
    bool limitReached() const { return m_limitReached; }
    bool stopRequested() const { return m_stop.stop_requested(); }
    // The first failure to read the archive, with the system's number and the archive's path.
    const std::optional<Failure> &failure() const { return m_failure; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    std::unique_ptr<EntryDevice> m_entry;
    qint64 m_readLimit;
    std::stop_token m_stop;
    qint64 m_bytesRead = 0;
    bool m_limitReached = false;
    std::optional<Failure> m_failure;
};
