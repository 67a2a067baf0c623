#include "core/platform/pipedevice.h"

#include "core/failure.h"
#include "core/platform/windowssupport.h"

#include <QString>

#include <algorithm>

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
    return ::GetStdHandle(STD_INPUT_HANDLE);
}

NativeHandle PipeDevice::standardOutput()
{
    return ::GetStdHandle(STD_OUTPUT_HANDLE);
}

void PipeDevice::close()
{
    QIODevice::close();
    closeIfOpen(m_handle);
}

qint64 PipeDevice::readData(char *data, qint64 maxSize)
{
    if (maxSize == 0)
        return 0;
    DWORD got = 0;
    if (!::ReadFile(handleOf(m_handle), data, DWORD(std::min<qint64>(maxSize, MaxTransfer)), &got,
                    nullptr)) {
        // The other end was closed: the end of what it wrote.
        if (::GetLastError() != ERROR_BROKEN_PIPE)
            setErrorString(systemText(lastError()));
        return -1;
    }
    return got > 0 ? qint64(got) : -1;
}

qint64 PipeDevice::writeData(const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        DWORD put = 0;
        if (!::WriteFile(handleOf(m_handle), data + done, DWORD(std::min<qint64>(size - done, MaxTransfer)),
                         &put, nullptr)) {
            setErrorString(systemText(lastError()));
            return done > 0 ? done : -1;
        }
        done += put;
    }
    return done;
}
