#include "window/preview/imageview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array<qreal, 19> ZoomSteps = {1.0 / 16, 1.0 / 12, 1.0 / 8, 1.0 / 6, 1.0 / 4,
                                             1.0 / 3,  1.0 / 2,  2.0 / 3, 1.0,     1.5,
                                             2.0,      3.0,      4.0,     6.0,     8.0,
                                             12.0,     16.0,     24.0,    32.0};

// Two greys in squares of 8 pixels, as image programs show transparency.
const QBrush &checkerboard()
{
    static const QBrush brush = [] {
        QImage tile(16, 16, QImage::Format_RGB32);
        tile.fill(QColor(0xFF, 0xFF, 0xFF));
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                if ((x < 8) != (y < 8))
                    tile.setPixel(x, y, qRgb(0xCC, 0xCC, 0xCC));
            }
        }
        return QBrush(tile);
    }();
    return brush;
}

// Around the image, whatever the style: a neutral grey dark enough that no colour of the image
// seems lighter or darker for it.
constexpr QRgb Surround = qRgb(0x2E, 0x2E, 0x2E);

} // namespace

ImageView::ImageView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
}

void ImageView::setImage(const QImage &image)
{
    m_image = image;
    m_zoom.reset();
    if (m_pointed) {
        m_pointed.reset();
        emit pointedAt(std::nullopt);
    }
    updateScrollBars();
    viewport()->update();
    emit scaleChanged(scale());
}

qreal ImageView::scale() const
{
    if (m_zoom)
        return *m_zoom;
    if (m_image.isNull())
        return 1;
    // In the screen's own pixels, which at a scale of 200% are half a pixel of the view each.
    const QSizeF room = QSizeF(viewport()->size()) * devicePixelRatioF();
    const qreal fits = std::min(room.width() / m_image.width(), room.height() / m_image.height());
    // Enlarged by a whole number, so that every pixel of the image takes as many of the screen.
    return fits >= 1 ? std::floor(fits) : fits;
}

qreal ImageView::viewScale() const
{
    return scale() / devicePixelRatioF();
}

std::optional<QPoint> ImageView::pixelAt(QPointF position) const
{
    if (m_image.isNull())
        return std::nullopt;
    const QRectF shown = imageRect();
    if (!shown.contains(position))
        return std::nullopt;
    const QPointF inImage = (position - shown.topLeft()) / viewScale();
    const QPoint pixel(std::min(int(inImage.x()), m_image.width() - 1),
                       std::min(int(inImage.y()), m_image.height() - 1));
    return pixel;
}

void ImageView::fit()
{
    zoomTo(std::nullopt, middle());
}

void ImageView::showActualSize()
{
    zoomTo(1.0, middle());
}

void ImageView::zoomIn()
{
    zoomBy(1, middle());
}

void ImageView::zoomOut()
{
    zoomBy(-1, middle());
}

void ImageView::zoomBy(int steps, QPointF anchor)
{
    // From where it stands, which may lie between two steps while it is fitted.
    const qreal now = scale();
    qreal next = now;
    if (steps > 0) {
        const auto above = std::upper_bound(ZoomSteps.begin(), ZoomSteps.end(), now * 1.001);
        next = above == ZoomSteps.end() ? ZoomSteps.back() : *above;
    } else {
        const auto below = std::lower_bound(ZoomSteps.begin(), ZoomSteps.end(), now / 1.001);
        next = below == ZoomSteps.begin() ? ZoomSteps.front() : *(below - 1);
    }
    zoomTo(next, anchor);
}

void ImageView::zoomTo(std::optional<qreal> zoom, QPointF anchor)
{
    if (m_image.isNull())
        return;
    const QRectF before = imageRect();
    const QPointF point = (anchor - before.topLeft()) / viewScale();
    m_zoom = zoom;
    updateScrollBars();
    // Where the point would stand now, unscrolled; the scroll bars take it back under anchor.
    const QRectF after = imageRect();
    const QPointF moved = after.topLeft() + point * viewScale() - anchor;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(moved.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(moved.y()));
    viewport()->update();
    emit scaleChanged(scale());
}

QPointF ImageView::middle() const
{
    return QRectF(viewport()->rect()).center();
}

QRectF ImageView::imageRect() const
{
    return imageRect(viewport()->size());
}

QRectF ImageView::imageRect(QSize room) const
{
    const QSizeF shown = QSizeF(m_image.size()) * viewScale();
    // In the middle where it is smaller than the view, else where the scroll bars put it; on a
    // pixel of the screen, so that at 1:1 each of the image's is one of the screen's.
    const qreal ratio = devicePixelRatioF();
    const qreal x = shown.width() < room.width()
            ? std::round((room.width() - shown.width()) / 2 * ratio) / ratio
            : -horizontalScrollBar()->value();
    const qreal y = shown.height() < room.height()
            ? std::round((room.height() - shown.height()) / 2 * ratio) / ratio
            : -verticalScrollBar()->value();
    return {QPointF(x, y), shown};
}

void ImageView::updateScrollBars()
{
    const QSize shown = (QSizeF(m_image.size()) * viewScale()).toSize();
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    verticalScrollBar()->setSingleStep(20);
    const bool scrolls = shown.width() > room.width() || shown.height() > room.height();
    viewport()->setCursor(scrolls ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), QColor(Surround));
    if (m_image.isNull())
        return;
    const QRectF target = imageRect();
    if (m_image.hasAlphaChannel()) {
        painter.setBrushOrigin(target.topLeft());
        painter.fillRect(target, checkerboard());
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scale() < 1);
    painter.drawImage(target, m_image);
}

void ImageView::resizeEvent(QResizeEvent *event)
{
    // Of the viewport, also when the scroll bars come or go: the point in the middle stays.
    const QSize before = event->oldSize();
    const QPointF kept = before.isValid() && m_zoom
            ? QPointF(before.width(), before.height()) / 2 - imageRect(before).topLeft()
            : QPointF();
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    if (!m_zoom) {
        emit scaleChanged(scale());
        return;
    }
    if (before.isValid()) {
        const QPointF moved = imageRect().topLeft() + kept - middle();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(moved.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(moved.y()));
    }
}

void ImageView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // A touchpad turns it in small parts; a step is what one notch of a wheel turns.
    m_wheelAngle += event->angleDelta().y();
    const int steps = m_wheelAngle / QWheelEvent::DefaultDeltasPerStep;
    m_wheelAngle -= steps * QWheelEvent::DefaultDeltasPerStep;
    for (int i = 0; i < std::abs(steps); ++i)
        zoomBy(steps > 0 ? 1 : -1, event->position());
    event->accept();
}

void ImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_dragFrom = event->position().toPoint();
    m_scrollFrom = {horizontalScrollBar()->value(), verticalScrollBar()->value()};
    if (viewport()->cursor().shape() == Qt::OpenHandCursor)
        viewport()->setCursor(Qt::ClosedHandCursor);
}

void ImageView::mouseMoveEvent(QMouseEvent *event)
{
    const std::optional<QPoint> pixel = pixelAt(event->position());
    if (pixel != m_pointed) {
        m_pointed = pixel;
        emit pointedAt(pixel);
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint moved = event->position().toPoint() - m_dragFrom;
    horizontalScrollBar()->setValue(m_scrollFrom.x() - moved.x());
    verticalScrollBar()->setValue(m_scrollFrom.y() - moved.y());
}

void ImageView::leaveEvent(QEvent *event)
{
    if (m_pointed) {
        m_pointed.reset();
        emit pointedAt(std::nullopt);
    }
    QAbstractScrollArea::leaveEvent(event);
}

void ImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (viewport()->cursor().shape() == Qt::ClosedHandCursor)
        viewport()->setCursor(Qt::OpenHandCursor);
    QAbstractScrollArea::mouseReleaseEvent(event);
}
