#pragma once

#include <QAbstractScrollArea>
#include <QImage>

#include <optional>

// An image in the middle of the view, on a checkerboard where it is transparent, within a
// neutral dark grey; only the grey until it has one. It starts fitted: enlarged by the largest
// whole number that fits the view (at least its own size), else reduced to fit, its
// proportions kept. Zoomed in or out, or at 1:1, it scrolls, by the scroll bars, the keys or a
// drag; Ctrl and the mouse wheel zoom about the pointer. Scales count pixels of the screen: at
// 1:1 each pixel of the image is one of the screen's, also where the system scales the view
// (at 200%, half a pixel of the view). Enlarged, pixels stay sharp squares; reduced, they are
// smoothed. The pixel under the pointer is told as it moves.
class ImageView final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageView)

public:
    explicit ImageView(QWidget *parent = nullptr);

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);

    // The size it is shown at in pixels of the screen, against its own: 1 at 1:1.
    qreal scale() const;
    bool fitted() const { return !m_zoom; }

    void fit();
    void showActualSize();
    // To the next of the zoom steps, from 1/16 to 32, about the middle of the view.
    void zoomIn();
    void zoomOut();

signals:
    void scaleChanged(qreal scale);
    // The pixel of the image under the pointer, or none where the pointer is off the image.
    void pointedAt(std::optional<QPoint> pixel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Zooms to scale, or fits where none, keeping the image's point under anchor (in the
    // viewport) where it was.
    void zoomTo(std::optional<qreal> scale, QPointF anchor);
    void zoomBy(int steps, QPointF anchor);
    // The scale in pixels of the view.
    qreal viewScale() const;
    // The image's pixel at position in the viewport, or none.
    std::optional<QPoint> pixelAt(QPointF position) const;
    // The middle of the viewport.
    QPointF middle() const;
    // The image's rectangle in the viewport, or in one of room's size.
    QRectF imageRect() const;
    QRectF imageRect(QSize room) const;
    void updateScrollBars();

    QImage m_image;
    std::optional<qreal> m_zoom;  // none while fitted
    int m_wheelAngle = 0;         // of the wheel turns not yet a step
    QPoint m_dragFrom;
    QPoint m_scrollFrom;
    std::optional<QPoint> m_pointed;
};
