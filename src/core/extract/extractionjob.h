#pragma once

#include "core/extract/copyprogress.h"
#include "core/extract/extractentries.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// Extracts a list of entries ("Extract all", or "Extract" as a list of one) on a thread of its
// own. The entries' texts are the job's own copy, so the copy never reads the window's state.
// Its signals are emitted on the thread the job was made on, from that thread's event loop:
// never from inside start() or cancel(), and none once the job is destroyed.
class ExtractionJob final : public QObject, private CopySink
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtractionJob)

public:
    // watch, when given, is told where the copy is on the copying threads after the job has
    // noted it: tests hold the copy up there. It must outlive the job.
    ExtractionJob(ExtractionPlaces places, std::vector<EntryTexts> entries,
                  CopySink *watch = nullptr, ExtractionOptions options = {});
    // Cancels a copy still running and waits for it to stop, which takes at most one copy step
    // and leaves no half-written file.
    ~ExtractionJob() override;

    void start();
    // Stops the copy within one step; the job then finishes with its result cancelled.
    // Entries already written stay.
    void cancel();

signals:
    // About 30 times a second while the copy moves on: done entries of the list are written or
    // have failed, and the entry named name, one of those being copied, has copied bytes of
    // size.
    void progressed(int done, const QString &name, qint64 copied, qint64 size);
    // Once, when the copy has ended, however it ended.
    void finished(const ExtractionResult &result);

private:
    // On the copying threads: only notes where the copy is. The timer, on this job's thread,
    // reads that and reports it: the copy never waits for the window, and no reports pile up.
    void reached(const CopyPosition &position, const std::stop_token &stop) override;
    void entryDone(const CopyPosition &position) override;
    void reportPosition();

    const ExtractionPlaces m_places;
    const std::vector<EntryTexts> m_entries;
    CopySink *const m_watch;
    const ExtractionOptions m_options;

    // Where one worker is, written by it alone and read by the timer, neither waiting for the
    // other: a read that meets a write in progress reads again.
    class WorkerPlace
    {
    public:
        void set(const CopyPosition &position);
        CopyPosition get() const;

    private:
        std::atomic<unsigned> m_sequence = 0;  // odd while written
        std::atomic<int> m_entry = -1;         // -1 while it copies none
        std::atomic<qint64> m_copied = 0;
        std::atomic<qint64> m_size = 0;
    };
    std::unique_ptr<WorkerPlace[]> m_workerPlaces;  // by worker
    int m_workers = 0;
    std::atomic<int> m_done = 0;
    struct Reported
    {
        int done = 0;
        CopyPosition position;
        friend bool operator==(const Reported &, const Reported &) = default;
    };
    Reported m_reported;
    QTimer m_reportTimer;

    std::jthread m_thread;
};
