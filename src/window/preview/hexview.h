#pragma once

#include "core/failure.h"

#include <QAbstractScrollArea>

class EntryDevice;
class QAction;

// The most bytes a copy takes: their text is three times as long.
constexpr qint64 HexCopyLimit = qint64(1) << 20;

// The bytes of an entry as rows of the hex view (core/preview/hexrow.h) under a heading. Only
// the rows on screen are read, from the archive, each time they are painted: an entry of any
// size opens at once, and memory does not grow with it. One step of the vertical scroll bar is
// one row; 2 GiB make 134 217 728 rows, well within its range.
//
// Bytes are selected with the mouse, in either column, dragged or with Shift and a click, and
// with Shift and the arrow keys; Ctrl+C, or "Copy" in its context menu, copies them as hex
// text, up to HexCopyLimit of them.
class HexView final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HexView)

public:
    // Shows entry, which must outlive the view.
    explicit HexView(const EntryDevice &entry, QWidget *parent = nullptr);

    // Scrolls so that the row of offset (counted from the entry's start) stands at the top, or
    // as high as it can, and selects the byte at offset.
    void goToOffset(qint64 offset);
    // The first byte selected, counted from the entry's start, and how many are; 0 of none.
    qint64 selectionStart() const;
    qint64 selectionSize() const;
    // The selected bytes, as hex text, on the clipboard: two digits a byte, a space between
    // them, a line for each row they stand in.
    void copySelection();
    // The row at the top of the view, counted from 0.
    qint64 firstVisibleRow() const;
    // How many rows fit below the heading, the last one perhaps in part.
    int visibleRows() const;

    QSize sizeHint() const override;

signals:
    // The rows in view could not be read from the archive, reported for the first such failure
    // only, so that every repaint does not repeat it; or the bytes to copy could not.
    void readFailed(const Failure &failure);
    // The selection is too large to copy; text says so.
    void copyRefused(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // The byte at position in the viewport; one beside the rows where it lies beside them.
    qint64 byteAt(QPoint position) const;
    // Moves the selection's moving end to offset, scrolled into view.
    void extendSelection(qint64 offset);
    void updateScrollBars();
    void reportFailure(const Failure &failure);
    int lineHeight() const;
    qreal charWidth() const;
    // Of a full row and the margins beside it, in pixels.
    int rowWidth() const;

    const EntryDevice &m_entry;
    qint64 m_rowCount = 0;
    // The selection runs from the byte where it began to the one where it ends, both included;
    // -1 without one.
    qint64 m_anchor = -1;
    qint64 m_end = -1;
    QAction *m_copyAction = nullptr;
    bool m_failureReported = false;
};
