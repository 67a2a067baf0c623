#pragma once

#include <QByteArray>
#include <QIODevice>

// 16-bit samples read as 32-bit floating point, where 1 is full scale: for a sound output that
// takes floats alone. Read only, random access; a position is a byte of the floats, twice the
// byte of the samples.
class FloatSampleDevice final : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloatSampleDevice)

public:
    // pcm: 16-bit samples in the machine's byte order; kept, not copied.
    explicit FloatSampleDevice(const QByteArray &pcm, QObject *parent = nullptr);

    qint64 size() const override { return m_pcm.size() * 2; }
    bool isSequential() const override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QByteArray m_pcm;
};
