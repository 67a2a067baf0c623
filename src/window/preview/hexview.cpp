#include "window/preview/hexview.h"

#include "core/preview/entrydevice.h"
#include "core/preview/hexrow.h"

#include <QFontDatabase>
#include <QKeyEvent>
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
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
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
    return (below + lineHeight() - 1) / lineHeight();
}

qint64 HexView::firstVisibleRow() const
{
    return verticalScrollBar()->value();
}

QSize HexView::sizeHint() const
{
    const int width = rowWidth() + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
    return {width, 33 * lineHeight() + 2 * frameWidth()};
}

void HexView::updateScrollBars()
{
    // Rows that show in full; a last one in part does not count, so the end can be reached.
    const int fullRows = std::max(1, (viewport()->height() - lineHeight()) / lineHeight());
    QScrollBar *vertical = verticalScrollBar();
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
    m_marked = offset;
    verticalScrollBar()->setValue(int(offset / HexRowBytes));
    viewport()->update();
}

void HexView::reportFailure(const Failure &failure)
{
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
    for (qint64 r = 0; r * HexRowBytes < qint64(got); ++r) {
        const qint64 entryOffset = (first + r) * HexRowBytes;
        const qsizetype count = qsizetype(std::min<qint64>(HexRowBytes, qint64(got) - r * HexRowBytes));
        const QString row = hexRowText(m_entry.archiveOffset(), entryOffset,
                                       QByteArrayView(bytes.data() + r * HexRowBytes, count));
        const int top = (int(r) + 1) * line;
        // One call a row: a call a character took most of the time of a paint.
        painter.drawText(QPointF(left, top + ascent), row);

        if (m_marked < entryOffset || m_marked >= entryOffset + count)
            continue;
        const int marked = int(m_marked - entryOffset);
        const QRectF digits(left + hexDigitsColumn(marked) * cw, top, 2 * cw, line);
        const QRectF character(left + hexCharColumn(marked) * cw, top, cw, line);
        painter.fillRect(digits, colors.color(QPalette::Highlight));
        painter.fillRect(character, colors.color(QPalette::Highlight));
        painter.setPen(colors.color(QPalette::HighlightedText));
        painter.drawText(digits.bottomLeft() - QPointF(0, line - ascent), row.mid(hexDigitsColumn(marked), 2));
        painter.drawText(character.bottomLeft() - QPointF(0, line - ascent), row.mid(hexCharColumn(marked), 1));
        painter.setPen(colors.color(QPalette::Text));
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
    if (event->type() == QEvent::FontChange)
        updateScrollBars();
}

void HexView::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *vertical = verticalScrollBar();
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
