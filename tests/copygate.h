#pragma once

#include "core/extract/copyprogress.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

// Holds a copy up on its thread at a point the test chooses, until the test releases it or the
// copy is stopped.
class CopyGate final : public CopySink
{
public:
    // Holds the copy at the first report of entry (counted from 0) with at least copied bytes.
    void holdAt(int entry, qint64 copied)
    {
        const std::lock_guard lock(m_mutex);
        m_holdEntry = entry;
        m_holdCopied = copied;
    }

    // Whether the copy is being held now.
    bool holding() const
    {
        const std::lock_guard lock(m_mutex);
        return m_holding;
    }

    // Where the copy was held up last.
    std::optional<CopyPosition> held() const
    {
        const std::lock_guard lock(m_mutex);
        return m_held;
    }

    // How many reports came once the copy was to stop.
    int reportsAfterStop() const
    {
        const std::lock_guard lock(m_mutex);
        return m_reportsAfterStop;
    }

    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }

    void reached(const CopyPosition &position, const std::stop_token &stop) override
    {
        std::unique_lock lock(m_mutex);
        if (position.entry == m_holdEntry && position.copied >= m_holdCopied) {
            m_holdEntry = -1;
            m_holding = true;
            m_held = position;
            // Looks at the stop now and then rather than have it wake the wait: the stop's
            // wake-up of a waiting condition variable was once lost under Wine, and the test hung.
            while (!m_released && !stop.stop_requested())
                m_wake.wait_for(lock, std::chrono::milliseconds(10));
            m_holding = false;
            m_released = false;
        }
        if (stop.stop_requested())
            ++m_reportsAfterStop;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_holdEntry = -1;
    qint64 m_holdCopied = 0;
    bool m_holding = false;
    bool m_released = false;
    int m_reportsAfterStop = 0;
    std::optional<CopyPosition> m_held;
};
