#include "window/dragout/droptransfer_windows.h"

#include <algorithm>

DropTransfer::DropTransfer(Events events)
    : m_events(std::move(events))
{
}

void DropTransfer::fail(int entry, const QString &name, const Failure &failure)
{
    const std::lock_guard lock(m_mutex);
    // A target may ask for a file again after it failed.
    if (std::none_of(m_failures.begin(), m_failures.end(),
                     [entry](const EntryFailure &failed) { return failed.entry == entry; }))
        m_failures.push_back({entry, name, failure});
}

std::vector<EntryFailure> DropTransfer::failures() const
{
    const std::lock_guard lock(m_mutex);
    return m_failures;
}

void DropTransfer::reached(const QString &name, qint64 copied, qint64 size, bool done)
{
    const std::lock_guard lock(m_mutex);
    m_position.name = name;
    m_position.copied = copied;
    m_position.size = size;
    if (done)
        ++m_position.done;
}

DropTransfer::Position DropTransfer::position() const
{
    const std::lock_guard lock(m_mutex);
    return m_position;
}

// The events are called without the lock: they show and hide the window's progress.
void DropTransfer::started()
{
    std::function<void()> started;
    {
        const std::lock_guard lock(m_mutex);
        started = m_events.started;
    }
    if (started)
        started();
}

void DropTransfer::ended(long result)
{
    std::function<void(long)> ended;
    {
        const std::lock_guard lock(m_mutex);
        ended = std::exchange(m_events.ended, {});
        m_events.started = {};
    }
    if (ended)
        ended(result);
}

void DropTransfer::detach()
{
    cancel();
    const std::lock_guard lock(m_mutex);
    m_events = {};
}
