/*
 * Sorts entry kinds into four families and paints one page icon for each with QPainter. The first
 * call of kindIcon() draws all four at four sizes and keeps them; later calls only look up the
 * family and hand out its icon. As pixmaps are painted, the application object must exist before
 * that first call.
 */
#include "window/kindicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace {

// The values, 0 to 3, index the icons in kindIcon(): a new family also needs a larger array there
// and a place in its loop.
enum class Family { Image, Sound, Text, Other };

Family familyOf(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Dds:
    case EntryKind::Png:
    case EntryKind::Tga:
    case EntryKind::Jpeg:
    case EntryKind::Bmp:
        return Family::Image;
    case EntryKind::Ogg:
    case EntryKind::Wav:
    case EntryKind::Mp3:
        return Family::Sound;
    case EntryKind::Text:
        return Family::Text;
    case EntryKind::Unknown:
        break;
    }
    return Family::Other;
}

QColor colourOf(Family family)
{
    switch (family) {
    case Family::Image:
        return QColor(0x2e, 0x8b, 0x57);
    case Family::Sound:
        return QColor(0x7b, 0x4f, 0xb0);
    case Family::Text:
        return QColor(0x4a, 0x6f, 0xa5);
    case Family::Other:
        break;
    }
    return QColor(0x8a, 0x8a, 0x8a);
}

// On a grid of 16 by 16: a page with a folded corner, and the family's sign on it.
QPixmap drawn(Family family, int side)
{
    QPixmap pixmap(side, side);
    // A new pixmap's pixels are undefined until filled, and the page leaves a margin.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are grid units: at side 24 the factor is 1.5, so the page's left
    // edge at 2.5 falls on pixel 3.75.
    painter.scale(side / 16.0, side / 16.0);
    const QColor colour = colourOf(family);

    QPainterPath page;
    page.moveTo(2.5, 1.5);
    page.lineTo(10, 1.5);
    page.lineTo(13.5, 5);
    page.lineTo(13.5, 14.5);
    page.lineTo(2.5, 14.5);
    page.closeSubpath();
    painter.setPen(QPen(colour.darker(130), 1));
    painter.setBrush(family == Family::Other ? QColor(0xf4, 0xf4, 0xf4) : colour.lighter(185));
    painter.drawPath(page);
    QPainterPath fold;
    fold.moveTo(10, 1.5);
    fold.lineTo(10, 5);
    fold.lineTo(13.5, 5);
    // Without this, the open path of the fold would be filled as a triangle.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(fold);

    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    switch (family) {
    case Family::Image: {
        QPainterPath hills;
        hills.moveTo(3.5, 13.5);
        hills.lineTo(7, 8.5);
        hills.lineTo(9, 11);
        hills.lineTo(10.5, 9.5);
        hills.lineTo(12.5, 13.5);
        hills.closeSubpath();
        painter.drawPath(hills);
        painter.drawEllipse(QPointF(6, 6), 1.3, 1.3);
        break;
    }
    case Family::Sound:
        painter.drawEllipse(QPointF(6.5, 12), 2, 1.6);
        painter.drawRect(QRectF(7.6, 5.5, 1.2, 6.5));
        painter.drawRect(QRectF(7.6, 5.5, 3.6, 1.4));
        break;
    case Family::Text:
        // The last line is shorter, 4.5 against 7; the == is exact, as y holds that same literal.
        for (const double y : {6.0, 8.5, 11.0})
            painter.drawRect(QRectF(4.5, y, y == 11.0 ? 4.5 : 7, 1.2));
        break;
    case Family::Other:
        break;
    }
    return pixmap;
}

} // namespace

QIcon kindIcon(EntryKind kind)
{
    // A static local is initialised once, even when threads make the first call together.
    static const std::array<QIcon, 4> icons = [] {
        std::array<QIcon, 4> made;
        for (const Family family : {Family::Image, Family::Sound, Family::Text, Family::Other}) {
            QIcon &icon = made[std::size_t(family)];
            for (const int side : {16, 24, 32, 48})
                icon.addPixmap(drawn(family, side));
        }
        return made;
    }();
    return icons[std::size_t(familyOf(kind))];
}
