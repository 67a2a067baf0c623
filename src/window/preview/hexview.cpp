/*
 * Draws an entry as rows of hex digits and characters under a heading, reading just the rows in
 * view at each paint, so that painting takes no more memory for a large entry. The vertical scroll
 * bar counts rows, the horizontal one pixels; paintEvent() turns bytes into places by them and
 * byteAt() goes the other way. The selection runs from m_anchor to m_end, both included and in
 * either order; a negative m_anchor means none. The mouse, Shift with the arrows and goToOffset()
 * set it, and copySelection() reads its bytes anew.
 */
#include "window/preview/hexview.h"

#include "core/preview/entrydevice.h"
#include "core/preview/hexrow.h"

#include <QAction>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QtMath>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Room left and right of the rows, in characters.
constexpr int MarginChars = 1;

} // namespace

HexView::HexView(const EntryDevice &entry, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_entry(entry)
    , m_rowCount(hexRowCount(entry.size()))
{
    // Set before updateScrollBars(), which measures the rows in this font.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();

    m_copyAction = new QAction(u"Copy"_s, this);
    m_copyAction->setShortcuts(QKeySequence::Copy);
    m_copyAction->setShortcutContext(Qt::WidgetShortcut);
    m_copyAction->setEnabled(false);
    connect(m_copyAction, &QAction::triggered, this, &HexView::copySelection);
    // Needed both for the shortcut and for the context menu, which lists the view's own actions.
    addAction(m_copyAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

qint64 HexView::selectionStart() const
{
    // 0 is also a real offset: selectionSize() tells whether there is a selection.
    return m_anchor < 0 ? 0 : std::min(m_anchor, m_end);
}

qint64 HexView::selectionSize() const
{
    // Both ends count: dragged back from byte 20 to byte 5, the selection starts at 5 and holds 16
    // bytes.
    return m_anchor < 0 ? 0 : std::abs(m_end - m_anchor) + 1;
}

void HexView::copySelection()
{
    const qint64 count = selectionSize();
    if (count == 0)
        return;
    // Refused before memory is set aside for the bytes.
    if (count > HexCopyLimit) {
        const QLocale locale;
        emit copyRefused(
                u"The selection holds %1 bytes; at most %2 can be copied as hex text."_s.arg(
                        locale.toString(count),
                        locale.formattedDataSize(HexCopyLimit, 0, QLocale::DataSizeIecFormat)));
        return;
    }
    const qint64 start = selectionStart();
    std::vector<char> bytes(std::size_t(count), '\0');
    std::size_t got = 0;
    if (std::error_code error = m_entry.readAt(start, bytes, got)) {
        emit readFailed(systemFailure(error, FailedOn::Archive, m_entry.shownArchive()));
        return;
    }
    // A short read is checked apart from an error. With the entry at 1000 in the archive, a
    // selection from 16 and 4 bytes got, the message names byte 1020.
    if (got < bytes.size()) {
        emit readFailed({RangePastEnd,
                         u"The archive ended at byte %1 while the entry was copied: it has shrunk "
                         u"since the preview opened."_s.arg(m_entry.archiveOffset() + start
                                                            + qint64(got))});
        return;
    }
    QGuiApplication::clipboard()->setText(
            hexBytesText(start, QByteArrayView(bytes.data(), qsizetype(bytes.size()))));
}

qint64 HexView::byteAt(QPoint position) const
{
    // The heading counts as the row above the first in view.
    const int line = lineHeight();
    // The -1 over the heading lets a drag reach the row before the first in view; the clamp keeps
    // the row inside the entry.
    const qint64 inView = position.y() < line ? -1 : (position.y() - line) / line;
    const qint64 row = std::clamp<qint64>(firstVisibleRow() + inView, 0,
                                          std::max<qint64>(0, m_rowCount - 1));
    const qreal column =
            (position.x() + horizontalScrollBar()->value()) / charWidth() - MarginChars;
    // A byte's digits and the gap after them, or its character.
    int byte = 0;
    // The column just before the first character counts as that character: the clamp turns its -1
    // into 0.
    if (column >= hexCharColumn(0) - 1) {
        byte = std::clamp(int(column) - hexCharColumn(0), 0, HexRowBytes - 1);
    } else {
        // Moves on as soon as the column reaches the one before the next byte's digits.
        while (byte < HexRowBytes - 1 && column >= hexDigitsColumn(byte + 1) - 1)
            ++byte;
    }
    // The last row may be short: with 16 bytes a row and 20 in the entry, a click at that row's
    // end gives byte 19. An empty entry would give -1, so the mouse handlers do not ask for one.
    return std::min(row * HexRowBytes + byte, m_entry.size() - 1);
}

void HexView::extendSelection(qint64 offset)
{
    // The caller must have set the anchor and made sure the entry is not empty, or the clamp's
    // bounds would cross. The offset itself may lie outside the entry.
    m_end = std::clamp<qint64>(offset, 0, m_entry.size() - 1);
    const qint64 row = m_end / HexRowBytes;
    QScrollBar *vertical = verticalScrollBar();
    const int fullRows = std::max(1, vertical->pageStep());
    // Scrolls no further than needed: with 20 full rows from row 10 on, going to row 30 makes row
    // 11 the first.
    if (row < vertical->value())
        vertical->setValue(int(row));
    else if (row >= vertical->value() + fullRows)
        vertical->setValue(int(row - fullRows + 1));
    m_copyAction->setEnabled(true);
    viewport()->update();
}

void HexView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons leave the selection alone, so the context menu can still copy it.
    if (event->button() != Qt::LeftButton || m_entry.size() == 0) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const qint64 byte = byteAt(event->position().toPoint());
    // Shift keeps the anchor and moves the other end; without it the selection starts over as this
    // one byte.
    if (!(event->modifiers() & Qt::ShiftModifier) || m_anchor < 0)
        m_anchor = byte;
    extendSelection(byte);
}

void HexView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_anchor < 0)
        return;
    // Above or below the rows, the drag scrolls a row at a time.
    const int y = event->position().toPoint().y();
    const int step = y < lineHeight() ? -HexRowBytes : y >= viewport()->height() ? HexRowBytes : 0;
    extendSelection(byteAt(event->position().toPoint()) + step);
}

int HexView::lineHeight() const
{
    return fontMetrics().lineSpacing();
}

qreal HexView::charWidth() const
{
    // A fixed-pitch font's advance may be fractional: columns are placed on it, not rounded.
    return QFontMetricsF(font()).horizontalAdvance(u'0');
}

int HexView::rowWidth() const
{
    return qCeil((HexRowWidth + 2 * MarginChars) * charWidth());
}

int HexView::visibleRows() const
{
    // The first line is the heading.
    const int below = std::max(0, viewport()->height() - lineHeight());
    // Rounds up, so that a last row in part is painted too: 85 pixels at 20 a line make 5 rows,
    // where updateScrollBars() counts 4.
    return (below + lineHeight() - 1) / lineHeight();
}

qint64 HexView::firstVisibleRow() const
{
    return verticalScrollBar()->value();
}

QSize HexView::sizeHint() const
{
    const int width = rowWidth() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    // The heading and 32 rows.
    return {width, 33 * lineHeight() + 2 * frameWidth()};
}

void HexView::updateScrollBars()
{
    // Rows that show in full; a last one in part does not count, so the end can be reached.
    const int fullRows = std::max(1, (viewport()->height() - lineHeight()) / lineHeight());
    QScrollBar *vertical = verticalScrollBar();
    // 100 rows with 4 showing in full give a maximum of 96, where rows 96 to 99 are in view.
    vertical->setRange(0, int(std::max<qint64>(0, m_rowCount - fullRows)));
    vertical->setPageStep(fullRows);

    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, rowWidth() - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(qCeil(charWidth()));
}

void HexView::goToOffset(qint64 offset)
{
    if (offset < 0 || offset >= m_entry.size())
        return;
    m_anchor = m_end = offset;
    m_copyAction->setEnabled(true);
    // Brings the row to the top, or as near to it as the bar's range allows.
    verticalScrollBar()->setValue(int(offset / HexRowBytes));
    // Needed where the bar does not move, since the selection has changed all the same.
    viewport()->update();
}

void HexView::reportFailure(const Failure &failure)
{
    // Each paint may meet the same failure again, so painting tells of it once; copySelection()
    // reports its own each time.
    if (std::exchange(m_failureReported, true))
        return;
    emit readFailed(failure);
}

void HexView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const int line = lineHeight();
    const int ascent = fontMetrics().ascent();
    const qreal cw = charWidth();
    // Goes below 0 when scrolled right: at 8 pixels a character and scrolled by 20 it is -12.
    const qreal left = MarginChars * cw - horizontalScrollBar()->value();
    const QPalette &colors = palette();

    painter.setPen(colors.color(QPalette::PlaceholderText));
    painter.drawText(QPointF(left, ascent), hexHeading());
    if (m_rowCount == 0) {
        painter.drawText(QPointF(left, line + ascent), u"The entry is empty."_s);
        return;
    }

    const qint64 first = firstVisibleRow();
    const qint64 rows = std::min<qint64>(visibleRows(), m_rowCount - first);
    std::vector<char> bytes(std::size_t(rows * HexRowBytes));
    std::size_t got = 0;
    // The buffer may reach past the entry's end: 5 rows of 16 bytes from row 2 of a 100-byte entry
    // ask for 80 where 68 are left, and only fewer than 68 means that the archive has shrunk.
    if (std::error_code error = m_entry.readAt(first * HexRowBytes, bytes, got)) {
        reportFailure(systemFailure(error, FailedOn::Archive, m_entry.shownArchive()));
    } else if (got < std::size_t(std::min<qint64>(qint64(bytes.size()),
                                                   m_entry.size() - first * HexRowBytes))) {
        reportFailure({RangePastEnd,
                       u"The archive ended at byte %1 while the entry was shown: it has shrunk "
                       u"since the preview opened."_s
                               .arg(m_entry.archiveOffset() + first * HexRowBytes + qint64(got))});
    }

    painter.setPen(colors.color(QPalette::Text));
    // Goes by the bytes got, so after a short read the rows that did come are still drawn.
    for (qint64 r = 0; r * HexRowBytes < qint64(got); ++r) {
        const qint64 entryOffset = (first + r) * HexRowBytes;
        const qsizetype count = qsizetype(std::min<qint64>(HexRowBytes, qint64(got) - r * HexRowBytes));
        const QString row = hexRowText(m_entry.archiveOffset(), entryOffset,
                                       QByteArrayView(bytes.data() + r * HexRowBytes, count));
        const int top = (int(r) + 1) * line;
        // One call a row: a call a character took most of the time of a paint.
        painter.drawText(QPointF(left, top + ascent), row);

        // The selected bytes of the row, in both columns, in the selection's colours.
        const qint64 first = std::max(selectionStart(), entryOffset);
        // For a row of 16 bytes at 32 with bytes 40 to 60 selected this gives 47, so from is 8 and
        // to is 15. Without a selection it is -1, and the row is passed over.
        const qint64 last = std::min(selectionStart() + selectionSize(), entryOffset + count) - 1;
        if (first > last)
            continue;
        const int from = int(first - entryOffset);
        const int to = int(last - entryOffset);
        // Ends after the last byte's two digits: the gaps between bytes are filled, the one after
        // them is not.
        const QRectF digits(left + hexDigitsColumn(from) * cw, top,
                            (hexDigitsColumn(to) + 2 - hexDigitsColumn(from)) * cw, line);
        const QRectF characters(left + hexCharColumn(from) * cw, top, (to - from + 1) * cw, line);
        // The fill covers text already drawn, so the row is drawn again on top, clipped to the two
        // rectangles.
        painter.fillRect(digits, colors.color(QPalette::Highlight));
        painter.fillRect(characters, colors.color(QPalette::Highlight));
        // The next row needs the pen and the clip as they were before.
        painter.save();
        painter.setClipRegion(QRegion(digits.toAlignedRect()) + characters.toAlignedRect());
        painter.setPen(colors.color(QPalette::HighlightedText));
        painter.drawText(QPointF(left, top + ascent), row);
        painter.restore();
    }
}

void HexView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void HexView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // Row height and width come from the font, and so do both bars' ranges.
    if (event->type() == QEvent::FontChange)
        updateScrollBars();
}

void HexView::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *vertical = verticalScrollBar();
    if ((event->modifiers() & Qt::ShiftModifier) && m_entry.size() > 0) {
        const std::optional<qint64> step = event->key() == Qt::Key_Left ? -1
                : event->key() == Qt::Key_Right                          ? 1
                : event->key() == Qt::Key_Up                             ? -HexRowBytes
                : event->key() == Qt::Key_Down                           ? HexRowBytes
                                                                         : std::optional<qint64>();
        if (step) {
            // Without a selection, it starts at the first byte in view.
            if (m_anchor < 0)
                m_anchor = m_end = firstVisibleRow() * HexRowBytes;
            // Where nothing was selected, Shift+Right thus takes the first two bytes in view.
            extendSelection(m_end + *step);
            event->accept();
            return;
        }
    }
    // Home and End scroll and leave the selection as it is.
    switch (event->key()) {
    case Qt::Key_Home:
        vertical->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case Qt::Key_End:
        vertical->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}
