/*
 * Passes the device's reads and writes on to two pipes, which exist only between start() and
 * waitForEnd(); outside that time both fail with -1.
 */
#include "core/platform/decoderprocess.h"

#include "core/platform/pipedevice.h"

void DecoderProcess::closeWriteChannel()
{
    if (m_requests)
        m_requests->close();
}

qint64 DecoderProcess::readData(char *data, qint64 maxSize)
{
    const qint64 got = m_answers ? m_answers->read(data, maxSize) : -1;
    if (got < 0 && m_answers)
        setErrorString(m_answers->errorString());
    return got;
}

qint64 DecoderProcess::writeData(const char *data, qint64 size)
{
    // After closeWriteChannel() the pipe object remains but is no longer open, so a late write
    // yields -1 without reaching it.
    const qint64 put = m_requests && m_requests->isOpen() ? m_requests->write(data, size) : -1;
    if (put < 0 && m_requests)
        setErrorString(m_requests->errorString());
    return put;
}
