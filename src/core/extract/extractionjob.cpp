#include "core/extract/extractionjob.h"

#include <chrono>

namespace {

// Often enough for the bar to move smoothly, rare enough to cost the window nothing.
constexpr std::chrono::milliseconds ReportInterval(30);

} // namespace

ExtractionJob::ExtractionJob(ExtractionPlaces places, std::vector<EntryTexts> entries,
                             CopySink *watch, ExtractionOptions options)
    : m_places(std::move(places))
    , m_entries(std::move(entries))
    , m_watch(watch)
    , m_options(std::move(options))
    , m_workerPlaces(std::make_unique<WorkerPlace[]>(std::size_t(workersWanted(m_options))))
    , m_workers(workersWanted(m_options))
{
    m_reportTimer.setInterval(ReportInterval);
    connect(&m_reportTimer, &QTimer::timeout, this, &ExtractionJob::reportPosition);
}

ExtractionJob::~ExtractionJob()
{
    // The copy reads this job's members: it ends before they go. What it posted and is not yet
    // delivered goes with the job.
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
}

void ExtractionJob::start()
{
    m_reportTimer.start();
    m_thread = std::jthread([this](std::stop_token stop) {
        ExtractionResult result =
                extractEntries(m_places, m_entries, {.stop = stop, .sink = this}, m_options);
        QMetaObject::invokeMethod(
                this,
                [this, result = std::move(result)] {
                    m_reportTimer.stop();
                    emit finished(result);
                },
                Qt::QueuedConnection);
    });
}

void ExtractionJob::cancel()
{
    m_thread.request_stop();
}

void ExtractionJob::WorkerPlace::set(const CopyPosition &position)
{
    const unsigned sequence = m_sequence.load(std::memory_order_relaxed);
    m_sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    m_entry.store(position.entry, std::memory_order_relaxed);
    m_copied.store(position.copied, std::memory_order_relaxed);
    m_size.store(position.size, std::memory_order_relaxed);
    m_sequence.store(sequence + 2, std::memory_order_release);
}

CopyPosition ExtractionJob::WorkerPlace::get() const
{
    for (;;) {
        const unsigned before = m_sequence.load(std::memory_order_acquire);
        const CopyPosition position{m_entry.load(std::memory_order_relaxed),
                                    m_copied.load(std::memory_order_relaxed),
                                    m_size.load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if (before % 2 == 0 && before == m_sequence.load(std::memory_order_relaxed))
            return position;
    }
}

void ExtractionJob::reached(const CopyPosition &position, const std::stop_token &stop)
{
    if (position.worker < m_workers)
        m_workerPlaces[std::size_t(position.worker)].set(position);
    if (m_watch)
        m_watch->reached(position, stop);
}

void ExtractionJob::entryDone(const CopyPosition &position)
{
    if (position.worker < m_workers)
        m_workerPlaces[std::size_t(position.worker)].set({});
    ++m_done;
}

void ExtractionJob::reportPosition()
{
    // The first in list order of those being copied: it stays shown while it is copied.
    Reported now{m_done.load(), {}};
    for (int worker = 0; worker < m_workers; ++worker) {
        const CopyPosition position = m_workerPlaces[std::size_t(worker)].get();
        if (position.entry >= 0 && (now.position.entry < 0 || position.entry < now.position.entry))
            now.position = position;
    }
    if (now.position.entry < 0 || now == m_reported)
        return;
    m_reported = now;
    emit progressed(now.done, m_entries[std::size_t(now.position.entry)].fileNameText,
                    now.position.copied, now.position.size);
}
