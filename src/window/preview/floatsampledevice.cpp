#include "window/preview/floatsampledevice.h"

#include <algorithm>
#include <cstring>

FloatSampleDevice::FloatSampleDevice(const QByteArray &pcm, QObject *parent)
    : QIODevice(parent)
    , m_pcm(pcm)
{
    // Unbuffered: the sink asks for what it plays next, and seeks.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 FloatSampleDevice::readData(char *data, qint64 maxSize)
{
    // Whole floats only, from the sample at the position.
    const qint64 first = pos() / 4;
    const qint64 count = std::min(maxSize / 4, qint64(m_pcm.size() / 2) - first);
    if (count <= 0)
        return 0;
    const auto *samples = reinterpret_cast<const qint16 *>(m_pcm.constData()) + first;
    for (qint64 i = 0; i < count; ++i) {
        const float value = samples[i] / 32768.0f;
        std::memcpy(data + i * 4, &value, 4);
    }
    return count * 4;
}

qint64 FloatSampleDevice::writeData(const char *, qint64)
{
    return -1;
}
