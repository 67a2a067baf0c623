#include "core/extract/extractionjob.h"

#include <algorithm>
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

void ExtractionJob::reached(const CopyPosition &position, const std::stop_token &stop)
{
    {
        const std::lock_guard lock(m_positionMutex);
        m_copying[position.entry] = position;
    }
    if (m_watch)
        m_watch->reached(position, stop);
}

void ExtractionJob::entryDone(int entry, int done)
{
    const std::lock_guard lock(m_positionMutex);
    m_copying.erase(entry);
    m_done = std::max(m_done, done);
}

void ExtractionJob::reportPosition()
{
    Reported now;
    {
        const std::lock_guard lock(m_positionMutex);
        // The first in list order of those being copied: it stays shown while it is copied.
        if (m_copying.empty())
            return;
        now = {m_done, m_copying.begin()->second};
    }
    if (now == m_reported)
        return;
    m_reported = now;
    emit progressed(now.done, m_entries[std::size_t(now.position.entry)].fileNameText,
                    now.position.copied, now.position.size);
}
