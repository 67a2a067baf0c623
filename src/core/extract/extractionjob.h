#pragma once

#include "extractall.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

// Called on the copying thread before each entry and after each buffer it copies, with the
// job's stop token. Tests hold the copy up here; a watch that waits must return once stop is
// requested.
using CopyWatch = std::function<void(int entry, qint64 copied, qint64 size, std::stop_token stop)>;

// "Extract all" over a list of entries (or "Extract" over a list of one) on a thread of its
// own. The entries' texts are the job's own copy, so the copy never reads the window's state.
// Its signals are emitted on the thread the job was made on, from that thread's event loop:
// never from inside start() or cancel(), and none once the job is destroyed.
class ExtractionJob final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtractionJob)

public:
    ExtractionJob(ExtractionPlaces places, std::vector<EntryTexts> entries, CopyWatch watch = {});
    // Cancels a copy still running and waits for it to stop, which takes at most one buffer
    // and leaves no half-written file.
    ~ExtractionJob() override;

    void start();
    // Stops the copy within one buffer; the job then finishes with its result cancelled.
    // Entries already written stay.
    void cancel();

signals:
    // About 30 times a second while the copy moves on: entry (counted from 0), named name, has
    // copied bytes of size.
    void progressed(int entry, const QString &name, qint64 copied, qint64 size);
    // Once, when the copy has ended, however it ended.
    void finished(const ExtractAllResult &result);

private:
    struct Position
    {
        int entry = -1;
        qint64 copied = 0;
        qint64 size = 0;
        bool operator==(const Position &) const = default;
    };

    void run(const std::stop_token &stop);
    void reportPosition();

    const ExtractionPlaces m_places;
    const std::vector<EntryTexts> m_entries;
    const CopyWatch m_watch;

    // The copy only notes where it is; the timer, on this job's thread, reads that and
    // reports it. The copy never waits for the window, and no reports pile up.
    std::mutex m_positionMutex;
    Position m_position;  // guarded by m_positionMutex
    Position m_reported;
    QTimer m_reportTimer;

    std::jthread m_thread;
};
