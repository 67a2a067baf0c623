#pragma once

#include "decode/audiopreview.h"

#include <QList>
#include <QWidget>

// A sound's waveform across the view, first frame at the left, last at the right, a line for
// its middle, the part played so far in the highlight's colour and the playhead as a line. A
// click or a drag on it asks to go to that point of the sound.
class WaveformView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaveformView)

public:
    explicit WaveformView(QWidget *parent = nullptr);

    void setPeaks(const QList<WaveformPeak> &peaks);
    // Where the playhead stands, from 0 (the start) to 1 (the end).
    void setPlayhead(qreal fraction);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A click or a drag at fraction of the sound, from 0 to 1.
    void pointChosen(qreal fraction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    qreal fractionAt(qreal x) const;

    QList<WaveformPeak> m_peaks;
    qreal m_playhead = 0;
};
