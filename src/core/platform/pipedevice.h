#pragma once

#include "core/platform/nativehandle.h"

#include <QIODevice>

// One end of a pipe as a device, read from or written to: a read waits until the other end
// writes or closes, a write until the pipe has taken all of it. Sequential and unbuffered; a
// read at the end, once the other end is closed, fails. The handle is the device's and is
// closed with it.
class PipeDevice final : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PipeDevice)

public:
    // Takes over handle, the end of a pipe that is read from (ReadOnly) or written to
    // (WriteOnly).
    PipeDevice(NativeHandle handle, OpenMode mode);
    ~PipeDevice() override;

    // This process's standard input and output, as the process that started it gave them.
    static NativeHandle standardInput();
    static NativeHandle standardOutput();

    bool isSequential() const override { return true; }
    void close() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    NativeHandle m_handle;
};
