#pragma once

#include "extract/extractionjob.h"

#include <condition_variable>
#include <mutex>
#include <optional>

// Holds a copy up on its thread at a point the test chooses, until the test releases it or the
// copy is stopped.
class CopyGate final
{
public:
    // Where the copy was held up last.
    struct Held
    {
        int entry = 0;
        qint64 copied = 0;
        qint64 size = 0;
    };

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

    std::optional<Held> held() const
    {
        const std::lock_guard lock(m_mutex);
        return m_held;
    }

    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }

    // The watch of a job, or the window's watchCopy service, answered by this.
    CopyWatch service()
    {
        return [this](int entry, qint64 copied, qint64 size, std::stop_token stop) {
            std::unique_lock lock(m_mutex);
            if (entry != m_holdEntry || copied < m_holdCopied)
                return;
            m_holdEntry = -1;
            m_holding = true;
            m_held = Held{entry, copied, size};
            m_wake.wait(lock, stop, [this] { return m_released; });
            m_holding = false;
            m_released = false;
        };
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_wake;
    int m_holdEntry = -1;
    qint64 m_holdCopied = 0;
    bool m_holding = false;
    bool m_released = false;
    std::optional<Held> m_held;
};
