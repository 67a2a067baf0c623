/*
 * Writes a play time cut, not rounded, to tenths of a second; a negative count or a rate below 1
 * gives an empty string.
 */
#include "decode/audiolength.h"

using namespace Qt::StringLiterals;

QString audioLength(qint64 frames, int sampleRate)
{
    if (sampleRate < 1 || frames < 0)
        return {};
    // Scaling whole seconds and remainder apart keeps frames * 10 from overflowing: 66150 frames
    // at 44100 give 10 + 5 = 15 tenths.
    const qint64 tenths = frames / sampleRate * 10 + frames % sampleRate * 10 / sampleRate;
    const qint64 seconds = tenths / 10;
    const QString minutes = u"%1:%2.%3"_s.arg(seconds / 60 % 60)
                                    .arg(seconds % 60, 2, 10, QChar(u'0'))
                                    .arg(tenths % 10);
    // With hours, the minutes are padded to two digits: "5:07.3" becomes "05:07.3".
    return seconds < 3600 ? minutes
                          : u"%1:%2"_s.arg(seconds / 3600).arg(minutes, 7, QChar(u'0'));
}
