#include "window/archivemapview.h"

#include "core/archive/indextablemodel.h"
#include "core/text/fieldtext.h"
#include "window/tooltiptext.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int Border = 1;
// The tooltip names at most this many entries of one pixel.
constexpr std::size_t NamedEntries = 8;

} // namespace

QColor ArchiveMapView::colour(ArchiveMap::Kind kind)
{
    switch (kind) {
    case ArchiveMap::Kind::Index:
        return QColor(0x70, 0x70, 0x70);
    case ArchiveMap::Kind::Entry:
        return QColor(0x3a, 0x78, 0xc0);
    case ArchiveMap::Kind::Gap:
        return QColor(Qt::white);
    case ArchiveMap::Kind::Overlap:
        return QColor(0xd6, 0x27, 0x28);
    }
    return QColor();
}

QColor ArchiveMapView::selectedColour()
{
    return QColor(0xff, 0xb0, 0x00);
}

ArchiveMapView::ArchiveMapView(const IndexTableModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(false);
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_selected.clear();
        layOut();
    });
    layOut();
}

QSize ArchiveMapView::sizeHint() const
{
    return {400, 28};
}

void ArchiveMapView::setSelectedEntries(std::vector<int> entries)
{
    m_selected = std::move(entries);
    update();
}

ArchiveMap::Segment ArchiveMapView::pixelAt(int x) const
{
    x -= Border;
    if (x < 0 || std::size_t(x) >= m_pixels.size())
        return {};
    return m_pixels[std::size_t(x)];
}

void ArchiveMapView::layOut()
{
    m_pixels = m_model.map().pixels(std::max(width() - 2 * Border, 0));
    update();
}

void ArchiveMapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void ArchiveMapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const int top = Border;
    const int height = this->height() - 2 * Border;
    // Runs of one colour, drawn as one.
    const auto colourOf = [](const ArchiveMap::Segment &pixel) {
        QColor shade = colour(pixel.kind);
        return pixel.kind == ArchiveMap::Kind::Entry && pixel.entry % 2 ? shade.darker(130) : shade;
    };
    for (std::size_t x = 0; x < m_pixels.size();) {
        const QColor shade = colourOf(m_pixels[x]);
        std::size_t end = x + 1;
        while (end < m_pixels.size() && colourOf(m_pixels[end]) == shade)
            ++end;
        painter.fillRect(Border + int(x), top, int(end - x), height, shade);
        x = end;
    }
    // Over the upper two thirds: what lies below a selection, an overlap above all, stays in
    // view.
    const int width = int(m_pixels.size());
    for (const int entry : m_selected) {
        if (const auto pixels = m_model.map().entryPixels(entry, width)) {
            painter.fillRect(Border + pixels->first, top, pixels->second - pixels->first + 1,
                             height * 2 / 3, selectedColour());
        }
    }
}

void ArchiveMapView::mousePressEvent(QMouseEvent *event)
{
    const ArchiveMap::Segment pixel = pixelAt(event->position().toPoint().x());
    if (event->button() == Qt::LeftButton && pixel.entry >= 0)
        emit entryClicked(pixel.entry);
    QWidget::mousePressEvent(event);
}

bool ArchiveMapView::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const ArchiveMap::Segment pixel = pixelAt(help->pos().x());
    showTextToolTip(*help, this, rect(), pixel.begin < pixel.end ? describe(pixel) : QString());
    return true;
}

// The pixel's bytes, then what lies there: the index, each entry (the first few by name),
// overlaps and gaps.
QString ArchiveMapView::describe(const ArchiveMap::Segment &pixel) const
{
    const ArchiveMap &map = m_model.map();
    QStringList lines;
    lines << (pixel.end - pixel.begin == 1
                      ? u"Byte %1"_s.arg(pixel.begin)
                      : u"Bytes %1 to %2"_s.arg(pixel.begin).arg(pixel.end - 1));
    const std::vector<ArchiveMap::Segment> &segments = map.segments();
    auto segment = std::upper_bound(segments.cbegin(), segments.cend(), pixel.begin,
                                    [](qint64 byte, const ArchiveMap::Segment &s) { return byte < s.begin; });
    bool index = false;
    bool gap = false;
    bool overlap = false;
    for (--segment; segment != segments.cend() && segment->begin < pixel.end; ++segment) {
        index |= segment->kind == ArchiveMap::Kind::Index;
        gap |= segment->kind == ArchiveMap::Kind::Gap;
        overlap |= segment->kind == ArchiveMap::Kind::Overlap;
    }
    if (index)
        lines << u"The index"_s;
    const std::vector<int> entries = map.entriesIn(pixel.begin, pixel.end);
    for (std::size_t i = 0; i < std::min(entries.size(), NamedEntries); ++i) {
        const int entry = entries[i];
        const ArcIndex::Record record = m_model.entries().record(entry);
        lines << u"Entry %1, \"%2\": bytes %3 to %4"_s.arg(
                QString::number(entry + 1), shownText(m_model.entries().rowText(entry)),
                QString::number(record.offset), QString::number(qint64(record.offset) + record.size - 1));
    }
    if (entries.size() > NamedEntries)
        lines << u"and %1 more entries"_s.arg(entries.size() - NamedEntries);
    if (overlap)
        lines << u"Entries overlap"_s;
    if (gap)
        lines << u"Bytes no entry covers"_s;
    return lines.join(u'\n');
}
