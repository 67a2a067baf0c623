#pragma once

#include "core/failure.h"

#include <QAbstractScrollArea>

class EntryDevice;

// The bytes of an entry as rows of the hex view (core/preview/hexrow.h) under a heading. Only
// the rows on screen are read, from the archive, each time they are painted: an entry of any
// size opens at once, and memory does not grow with it. One step of the vertical scroll bar is
// one row; 2 GiB make 134 217 728 rows, well within its range.
class HexView final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HexView)

public:
    // Shows entry, which must outlive the view.
    explicit HexView(const EntryDevice &entry, QWidget *parent = nullptr);

    // Scrolls so that the row of offset (counted from the entry's start) stands at the top, or
    // as high as it can, and marks the byte at offset.
    void goToOffset(qint64 offset);
    // The byte goToOffset() marked, or -1.
    qint64 markedOffset() const { return m_marked; }
    // The row at the top of the view, counted from 0.
    qint64 firstVisibleRow() const;
    // How many rows fit below the heading, the last one perhaps in part.
    int visibleRows() const;

    QSize sizeHint() const override;

signals:
    // The rows in view could not be read from the archive; reported for the first such failure
    // only, so that every repaint does not repeat it.
    void readFailed(const Failure &failure);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateScrollBars();
    void reportFailure(const Failure &failure);
    int lineHeight() const;
    qreal charWidth() const;
    // Of a full row and the margins beside it, in pixels.
    int rowWidth() const;

    const EntryDevice &m_entry;
    qint64 m_rowCount = 0;
    qint64 m_marked = -1;
    bool m_failureReported = false;
};
