/*
 * Passes QIODevice reads and writes straight to a pipe's descriptor, starting again when a signal
 * interrupts them. Each write runs under a SigPipeHeld, so that a reader that has gone shows as
 * EPIPE and an error string, not as a signal that ends the process.
 */
#include "core/platform/pipedevice.h"

#include "core/failure.h"
#include "core/platform/posixsupport.h"

#include <csignal>

#include <pthread.h>

namespace {

// A write to a pipe whose reader has gone raises SIGPIPE, which would end this process: it is
// held back for the write, and taken if the write raised it, so that the write fails instead.
class SigPipeHeld
{
public:
    SigPipeHeld()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE already waiting before the write belongs to someone else and must not be taken
        // by the destructor.
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_before);
    }
    ~SigPipeHeld()
    {
        // The signal has to be taken while still blocked; restoring the mask first would deliver
        // it. The zero timeout keeps this from waiting.
        if (m_raised && !m_wasPending) {
            const timespec none{};
            while (sigtimedwait(&m_pipe, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        // Restores the earlier mask instead of unblocking, since the caller may have had SIGPIPE
        // blocked itself.
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    SigPipeHeld(const SigPipeHeld &) = delete;
    SigPipeHeld &operator=(const SigPipeHeld &) = delete;

    void raised() { m_raised = true; }

private:
    sigset_t m_pipe;
    sigset_t m_before;
    bool m_wasPending = false;
    bool m_raised = false;
};

} // namespace

PipeDevice::PipeDevice(NativeHandle handle, OpenMode mode)
    : m_handle(handle)
{
    QIODevice::open(mode | QIODevice::Unbuffered);
}

PipeDevice::~PipeDevice()
{
    closeIfOpen(m_handle);
}

NativeHandle PipeDevice::standardInput()
{
    return STDIN_FILENO;
}

NativeHandle PipeDevice::standardOutput()
{
    return STDOUT_FILENO;
}

void PipeDevice::close()
{
    QIODevice::close();
    closeIfOpen(m_handle);
}

qint64 PipeDevice::readData(char *data, qint64 maxSize)
{
    // A read of no bytes returns 0 as well, which below would pass for the end.
    if (maxSize == 0)
        return 0;
    while (true) {
        const ssize_t got = ::read(m_handle, data, std::size_t(maxSize));
        if (got > 0)
            return got;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            setErrorString(systemText(lastError()));
        return -1;
    }
}

qint64 PipeDevice::writeData(const char *data, qint64 size)
{
    SigPipeHeld held;
    qint64 done = 0;
    while (done < size) {
        const ssize_t put = ::write(m_handle, data + done, std::size_t(size - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            if (errno == EPIPE)
                held.raised();
            setErrorString(systemText(lastError()));
            // Bytes written before the failure are still reported: 4096 of 10000 gives 4096, and
            // -1 comes only when none went out.
            return done > 0 ? done : -1;
        }
        done += put;
    }
    return done;
}
