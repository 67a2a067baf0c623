#include "imageview.h"

#include <QPainter>

ImageView::ImageView(const QImage &image, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), scaled);
    target.moveCenter(rect().center());
    QPainter painter(this);
    // Enlarged, pixels stay sharp (small sprites and icons); reduced, they are smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, scaled.width() < m_image.width());
    painter.drawImage(target, m_image);
}
