#pragma once

#include "core/extract/extractentries.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// What the streams of one drop of virtual files share with the drag (Windows): how far the
// drop target has read, the failures met, whether the user has cancelled, and whom to tell
// when the target starts and ends an asynchronous copy. Streams and data object may outlive
// the window: the target releases them when it likes.
class DropTransfer
{
public:
    struct Events
    {
        std::function<void()> started;
        std::function<void(long result)> ended;
    };

    explicit DropTransfer(Events events);

    // An entry of the drag's contents that a stream could not give.
    void fail(int entry, const QString &name, const Failure &failure);
    std::vector<EntryFailure> failures() const;

    // A stream has read up to copied of the size bytes of the file called name; done, when it
    // has reached its end.
    void reached(const QString &name, qint64 copied, qint64 size, bool done);
    struct Position
    {
        int done = 0;
        QString name;
        qint64 copied = 0;
        qint64 size = 0;
    };
    Position position() const;

    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

    void started();
    void ended(long result);
    // The drag is over for the window, which is closing: it hears of nothing more, and the
    // streams stop.
    void detach();

private:
    mutable std::mutex m_mutex;
    Events m_events;                       // guarded by m_mutex
    std::vector<EntryFailure> m_failures;  // guarded by m_mutex
    Position m_position;                   // guarded by m_mutex
    std::atomic<bool> m_cancelled = false;
};
