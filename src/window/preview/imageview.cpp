#include "window/preview/imageview.h"

#include <QPainter>

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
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
