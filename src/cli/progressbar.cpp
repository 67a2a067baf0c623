#include "cli/progressbar.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeIecFormat);
}

QString durationText(qint64 seconds)
{
    const auto twoDigits = [](qint64 value) { return u"%1"_s.arg(value, 2, 10, QChar(u'0')); };
    if (seconds >= 3600)
        return u"%1:%2:%3"_s.arg(QString::number(seconds / 3600), twoDigits(seconds / 60 % 60),
                                 twoDigits(seconds % 60));
    return u"%1:%2"_s.arg(QString::number(seconds / 60), twoDigits(seconds % 60));
}

} // namespace

ProgressBar::ProgressBar(StandardStream &terminal, int entries, qint64 bytes)
    : m_terminal(terminal)
    , m_entries(entries)
    , m_bytes(bytes)
{
    m_clock.start();
}

QString ProgressBar::line(int doneEntries, qint64 copiedBytes, int columns) const
{
    // By the bytes, or by the entries where they hold none.
    const double done = m_bytes > 0 ? double(copiedBytes) / double(m_bytes)
                                    : m_entries > 0 ? double(doneEntries) / m_entries
                                                    : 1.0;
    const double seconds = double(m_clock.elapsed()) / 1000.0;
    QString text = u"%1/%2 entries  %3 of %4"_s.arg(QString::number(doneEntries),
                                                    QString::number(m_entries),
                                                    sizeText(copiedBytes), sizeText(m_bytes));
    // A rate and a time left once there is something to tell them by.
    if (seconds >= 0.5 && done > 0) {
        text += u"  %1/s"_s.arg(sizeText(qint64(double(copiedBytes) / seconds)));
        text += u"  %1 left"_s.arg(durationText(qint64(seconds * (1 - done) / done + 0.5)));
    }
    const int barWidth = std::min(40, columns - 1 - int(text.size()) - 3);
    if (barWidth >= 10) {
        const int filled = int(std::clamp(done, 0.0, 1.0) * barWidth);
        text = u"[%1%2] "_s.arg(QString(filled, u'#'), QString(barWidth - filled, u'.')) + text;
    }
    // Never wider than the terminal, which would break it onto a second line.
    return text.left(std::max(columns - 1, 0));
}

void ProgressBar::show(int doneEntries, qint64 copiedBytes)
{
    const int columns = m_terminal.terminalColumns();
    const QString text = line(doneEntries, copiedBytes, columns > 0 ? columns : 80);
    // Written over the line before; spaces cover what a longer one left.
    const qsizetype pad = std::max<qsizetype>(m_shownLength - text.size(), 0);
    (void)m_terminal.write(u'\r' + text + QString(pad, u' '));
    m_shownLength = text.size();
}

void ProgressBar::clear()
{
    (void)m_terminal.write(u'\r' + QString(m_shownLength, u' ') + u'\r');
    m_shownLength = 0;
}
