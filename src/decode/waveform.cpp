/*
 * Reduces interleaved 16-bit samples to pairs of lowest and highest value, one pair for each
 * stretch of frames.
 */
#include "decode/waveform.h"

#include <algorithm>

QList<WaveformPeak> waveformPeaks(const QByteArray &pcm, int channels, int count)
{
    QList<WaveformPeak> peaks;
    if (channels < 1 || count < 1)
        return peaks;
    const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
    const qint64 frames = pcm.size() / (2 * qint64(channels));
    const qint64 stretches = std::min<qint64>(frames, count);
    peaks.reserve(stretches);
    for (qint64 i = 0; i < stretches; ++i) {
        // Multiplying before dividing spreads the remainder: 10 frames in 4 stretches start at 0,
        // 2, 5 and 7, and none is empty.
        const qint64 first = frames * i / stretches * channels;
        const qint64 end = frames * (i + 1) / stretches * channels;
        const auto [low, high] = std::minmax_element(samples + first, samples + end);
        peaks.append({*low, *high});
    }
    return peaks;
}
