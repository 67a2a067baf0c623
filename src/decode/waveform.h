#pragma once

#include "decode/audiopreview.h"

#include <QByteArray>
#include <QList>

// The waveform of pcm, 16-bit samples of channels interleaved: its frames in count stretches of
// equal length, as near as whole frames allow, first to last, each with its softest and its
// loudest sample of all channels. Fewer where there are fewer frames than count: one a frame.
QList<WaveformPeak> waveformPeaks(const QByteArray &pcm, int channels, int count);
