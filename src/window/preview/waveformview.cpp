/*
 * Draws a sound as vertical strokes from its low and high peaks, and turns mouse positions into
 * fractions of the width. setPeaks() and setPlayhead() store what paintEvent() reads and ask for a
 * repaint. A click or drag only emits pointChosen(): the playhead stays put until setPlayhead() is
 * called. Without peaks just the middle line is drawn, and the mouse chooses nothing.
 */
#include "window/preview/waveformview.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

WaveformView::WaveformView(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Qt then leaves the background alone, so paintEvent() must fill the whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void WaveformView::setPeaks(const QList<WaveformPeak> &peaks)
{
    m_peaks = peaks;
    update();
}

void WaveformView::setPlayhead(qreal fraction)
{
    const qreal playhead = std::clamp<qreal>(fraction, 0, 1);
    if (playhead == m_playhead)
        return;
    m_playhead = playhead;
    update();
}

QSize WaveformView::sizeHint() const
{
    return {480, 200};
}

QSize WaveformView::minimumSizeHint() const
{
    return {120, 48};
}

void WaveformView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const qreal middle = height() / 2.0;
    const qreal halfHeight = std::max(1.0, middle - 2);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(QPointF(0, middle), QPointF(width(), middle));
    if (m_peaks.isEmpty() || width() < 1)
        return;

    // Each column of pixels shows the peaks it covers, at least one.
    const qsizetype count = m_peaks.size();
    const int columns = width();
    const int playedColumns = int(m_playhead * columns);
    const QColor played = palette().color(QPalette::Highlight);
    // Between the text's colour and the ground's, so that the part played stands out.
    const QColor text = palette().color(QPalette::Text);
    const QColor ground = palette().color(QPalette::Base);
    const QColor ahead = QColor::fromRgbF((text.redF() * 2 + ground.redF()) / 3,
                                          (text.greenF() * 2 + ground.greenF()) / 3,
                                          (text.blueF() * 2 + ground.blueF()) / 3);
    for (int x = 0; x < columns; ++x) {
        const qsizetype first = qsizetype(qint64(x) * count / columns);
        // With 1000 peaks on 480 columns, column 0 takes peaks 0 and 1; with 100 peaks, columns 0
        // to 4 all take peak 0.
        const qsizetype end = std::max(first + 1, qsizetype(qint64(x + 1) * count / columns));
        qint16 low = m_peaks[first].low;
        qint16 high = m_peaks[first].high;
        for (qsizetype i = first + 1; i < end; ++i) {
            low = std::min(low, m_peaks[i].low);
            high = std::max(high, m_peaks[i].high);
        }
        painter.setPen(x < playedColumns ? played : ahead);
        // y grows downwards, so high is subtracted: in a view 200 high, 16384 lies 49 above the
        // middle, at 51.
        painter.drawLine(QPointF(x + 0.5, middle - high / 32768.0 * halfHeight),
                         QPointF(x + 0.5, middle - low / 32768.0 * halfHeight));
    }
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.drawLine(QPointF(playedColumns + 0.5, 0), QPointF(playedColumns + 0.5, height()));
}

void WaveformView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_peaks.isEmpty())
        emit pointChosen(fractionAt(event->position().x()));
}

void WaveformView::mouseMoveEvent(QMouseEvent *event)
{
    // A move event names no button of its own; those held down are in buttons().
    if (event->buttons() & Qt::LeftButton && !m_peaks.isEmpty())
        emit pointChosen(fractionAt(event->position().x()));
}

qreal WaveformView::fractionAt(qreal x) const
{
    // A drag past an edge gives 0 or 1, and a width of 0 is not divided by.
    return std::clamp<qreal>(x / std::max(1, width()), 0, 1);
}
