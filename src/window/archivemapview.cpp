#include "window/archivemapview.h"

#include "core/archive/indextablemodel.h"
#include "core/text/fieldtext.h"
#include "window/tooltiptext.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int Border = 1;
constexpr int StripHeight = 26;
// The tooltip names at most this many entries of one pixel.
constexpr std::size_t NamedEntries = 8;
// A step of the wheel (120 eighths of a degree) zooms by this much.
constexpr double ZoomStep = 1.25;
// The widest strip: a pixel for every byte sixteen times over, and never so wide that a scroll
// bar's whole numbers lose it.
constexpr double WidestStrip = 1 << 28;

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
    , m_scrollBar(new QScrollBar(Qt::Horizontal, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { layOut(); });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_selected.clear();
        m_zoom = 1;
        // Laid out over the map the reset has replaced.
        m_layout = MapLayout();
        layOut();
    });
    layOut();
}

QSize ArchiveMapView::sizeHint() const
{
    return {400, StripHeight + 2 * Border + (m_scrollBar->isHidden() ? 0 : m_scrollBar->sizeHint().height())};
}

int ArchiveMapView::stripWidth() const
{
    return std::max(width() - 2 * Border, 1);
}

int ArchiveMapView::stripHeight() const
{
    return std::max(height() - 2 * Border - (m_scrollBar->isHidden() ? 0 : m_scrollBar->height()), 1);
}

void ArchiveMapView::setSelectedEntries(std::vector<int> entries)
{
    m_selected = std::move(entries);
    update();
}

double ArchiveMapView::zoom() const
{
    return m_zoom;
}

void ArchiveMapView::showEntry(int entry)
{
    const auto pixels = m_layout.entryPixels(entry);
    if (!pixels)
        return;
    const int first = m_scrollBar->value();
    const int last = first + stripWidth() - 1;
    if (pixels->second < first || pixels->first > last)
        m_scrollBar->setValue((pixels->first + pixels->second - stripWidth()) / 2);
}

ArchiveMap::Segment ArchiveMapView::pixelAt(int x) const
{
    x -= Border;
    if (x < 0 || std::size_t(x) >= m_pixels.size())
        return {};
    return m_pixels[std::size_t(x)];
}

void ArchiveMapView::layOut(int x)
{
    const ArchiveMap &map = m_model.map();
    const double widest = std::max(double(stripWidth()), std::min(WidestStrip, 16.0 * double(map.archiveSize())));
    m_zoom = std::clamp(m_zoom, 1.0, widest / stripWidth());
    const int width = int(std::lround(stripWidth() * m_zoom));
    if (width != m_layout.width()) {
        // The byte under x stays under x.
        const double at = x - Border + m_scrollBar->value();
        const qint64 byte = m_layout.width() > 0 ? m_layout.byteAt(at) : 0;
        m_layout = MapLayout(map, width, MinimumEntryWidth);
        const QSignalBlocker quiet(m_scrollBar);
        m_scrollBar->setRange(0, std::max(m_layout.width() - stripWidth(), 0));
        m_scrollBar->setPageStep(stripWidth());
        m_scrollBar->setSingleStep(std::max(stripWidth() / 20, 1));
        m_scrollBar->setValue(int(std::lround(m_layout.position(byte))) - (x - Border));
        placeScrollBar();
    }
    m_pixels = m_layout.pixels(m_scrollBar->value(), stripWidth());
    update();
}

void ArchiveMapView::placeScrollBar()
{
    const bool zoomed = m_scrollBar->maximum() > 0;
    if (zoomed == m_scrollBar->isVisible())
        return;
    m_scrollBar->setVisible(zoomed);
    m_scrollBar->setGeometry(0, height() - m_scrollBar->sizeHint().height(), width(),
                             m_scrollBar->sizeHint().height());
    updateGeometry();
}

void ArchiveMapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scrollBar->setGeometry(0, height() - m_scrollBar->sizeHint().height(), width(),
                             m_scrollBar->sizeHint().height());
    // The byte at the left edge stays there.
    layOut(Border);
}

void ArchiveMapView::wheelEvent(QWheelEvent *event)
{
    const QPoint steps = event->angleDelta();
    const bool along = steps.x() != 0 || event->modifiers() & Qt::ShiftModifier;
    if (along) {
        const int delta = steps.x() != 0 ? steps.x() : steps.y();
        m_scrollBar->setValue(m_scrollBar->value() - delta * m_scrollBar->singleStep() / 120);
    } else if (steps.y() != 0) {
        m_zoom *= std::pow(ZoomStep, steps.y() / 120.0);
        layOut(int(event->position().x()));
    }
    event->accept();
}

void ArchiveMapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(QRect(0, 0, width() - 1, stripHeight() + 2 * Border - 1));
    const int top = Border;
    const int height = stripHeight();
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
    const int first = m_scrollBar->value();
    const int last = first + int(m_pixels.size()) - 1;
    for (const int entry : m_selected) {
        const auto pixels = m_layout.entryPixels(entry);
        if (!pixels || pixels->second < first || pixels->first > last)
            continue;
        const int left = std::max(pixels->first, first);
        const int right = std::min(pixels->second, last);
        painter.fillRect(Border + left - first, top, right - left + 1, height * 2 / 3, selectedColour());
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
    const ArchiveMap::Segment pixel = help->pos().y() < stripHeight() + 2 * Border
            ? pixelAt(help->pos().x())
            : ArchiveMap::Segment{};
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
