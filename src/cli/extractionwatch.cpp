/*
 * Sums the progress of the copying threads in atomics, so that another thread can read it without
 * a lock, and can hold up one copying thread at its first reported bytes.
 */
#include "cli/extractionwatch.h"

#include "cli/console.h"

#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;

ExtractionWatch::ExtractionWatch(std::size_t entries, bool pauseMidCopy)
    : m_copiedOf(entries)
    , m_pause(pauseMidCopy ? std::make_shared<Pause>() : nullptr)
{
}

void ExtractionWatch::reached(const CopyPosition &position, const std::stop_token &stop)
{
    // Each entry is copied by one thread at a time.
    const qint64 before = m_copiedOf[std::size_t(position.entry)].exchange(position.copied);
    // Only the difference is added, as position.copied is a running total for its entry: 100 and
    // then 250 add up to 250, not 350.
    m_copied += position.copied - before;
    // The exchange lets just one thread pause, once.
    if (m_pause && position.copied > 0 && !m_paused.exchange(true))
        pause(stop);
}

void ExtractionWatch::entryDone(const CopyPosition &)
{
    ++m_done;
}

void ExtractionWatch::pause(const std::stop_token &stop)
{
    // A blocked fgetc does not notice a stop request, so the thread is detached and holds its own
    // reference to the Pause.
    std::thread([pause = m_pause] {
        while (std::fgetc(stdin) != EOF) {
        }
        const std::lock_guard lock(pause->mutex);
        pause->inputEnded = true;
        pause->resumed.notify_all();
    }).detach();
    printMessage(u"paused"_s);
    std::unique_lock lock(m_pause->mutex);
    m_pause->resumed.wait(lock, stop, [&] { return m_pause->inputEnded; });
}
