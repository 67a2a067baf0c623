#pragma once

#include "core/extract/copyprogress.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// Told by the copying threads where they are: adds up the entries done and the bytes copied,
// for the progress bar. Made with pauseMidCopy, as tests ask with --pause-mid-copy, it holds
// the copy up where its first bytes are copied: says "paused" on standard error and waits until
// standard input ends or the copy is stopped.
class ExtractionWatch final : public CopySink
{
public:
    ExtractionWatch(std::size_t entries, bool pauseMidCopy);

    void reached(const CopyPosition &position, const std::stop_token &stop) override;
    void entryDone(const CopyPosition &position) override;

    int done() const { return m_done; }
    qint64 copied() const { return m_copied; }

private:
    void pause(const std::stop_token &stop);

    std::vector<std::atomic<qint64>> m_copiedOf;  // by entry, as last told
    std::atomic<qint64> m_copied = 0;
    std::atomic<int> m_done = 0;

    struct Pause
    {
        std::mutex mutex;
        std::condition_variable_any resumed;
        bool inputEnded = false;
    };
    // Shared with the thread that waits for the input's end, which may outlive the watch.
    std::shared_ptr<Pause> m_pause;
    std::atomic<bool> m_paused = false;
};
