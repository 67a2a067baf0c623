#pragma once

#include <QString>

// A length of frames at sampleRate as the audio view tells it: minutes, seconds and tenths,
// "0:03.5", "12:40.0"; hours in front from an hour on, "2:19:48.0". Tenths are cut, not
// rounded, so that the time played never shows the end before it is there.
QString audioLength(qint64 frames, int sampleRate);
