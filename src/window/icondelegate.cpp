/*
 * Lays an icon over what the base class read from the model, leaving items without one as they
 * were.
 */
#include "window/icondelegate.h"

IconDelegate::IconDelegate(std::function<QIcon(const QModelIndex &)> iconOf, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_iconOf(std::move(iconOf))
{
}

void IconDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QIcon icon = m_iconOf(index);
    if (icon.isNull())
        return;
    option->icon = icon;
    option->features |= QStyleOptionViewItem::HasDecoration;
    // A font 20 pixels high or more gets icons of 24 pixels, a smaller one 16.
    const int side = option->fontMetrics.height() >= 20 ? 24 : 16;
    option->decorationSize = QSize(side, side);
}
