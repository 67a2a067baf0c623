#pragma once

#include "core/platform/standardstream.h"

#include <QElapsedTimer>

// The line on a terminal that tells how far an extraction is: the entries done of all, the
// bytes copied of all, the rate and the time left, with a bar as wide as the terminal allows;
// each show() writes it over the one before.
class ProgressBar
{
public:
    ProgressBar(StandardStream &terminal, int entries, qint64 bytes);

    void show(int doneEntries, qint64 copiedBytes);
    // Leaves the line empty, for what is written after it.
    void clear();

private:
    QString line(int doneEntries, qint64 copiedBytes, int columns) const;

    StandardStream &m_terminal;
    const int m_entries;
    const qint64 m_bytes;
    QElapsedTimer m_clock;
    qsizetype m_shownLength = 0;
};
