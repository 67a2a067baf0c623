#include "core/archive/maplayout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Positions are sums of fractions: an edge that should fall on a whole pixel may miss it by a
// rounding error.
constexpr double Rounding = 1e-7;

bool hasMinimum(ArchiveMap::Kind kind)
{
    return kind != ArchiveMap::Kind::Gap;
}

// The scale, in pixels per byte, at which the segments fill width, those with a minimum at
// least minimum wide. With the k smallest of them at their minimum, the others share the rest
// by their bytes; the right k is the first at which the next smallest, so scaled, reaches its
// minimum.
double scaleFor(const std::vector<ArchiveMap::Segment> &segments, double width, double minimum)
{
    std::vector<qint64> sized;  // of the segments with a minimum, ascending
    qint64 total = 0;
    for (const ArchiveMap::Segment &segment : segments) {
        total += segment.end - segment.begin;
        if (hasMinimum(segment.kind))
            sized.push_back(segment.end - segment.begin);
    }
    std::sort(sized.begin(), sized.end());
    qint64 unclamped = total;
    for (std::size_t k = 0; k < sized.size(); ++k) {
        const double scale = (width - minimum * double(k)) / double(unclamped);
        if (double(sized[k]) * scale >= minimum)
            return scale;
        unclamped -= sized[k];
    }
    // All of them at their minimum: the gaps take the rest.
    return unclamped > 0 ? (width - minimum * double(sized.size())) / double(unclamped) : 0;
}

} // namespace

MapLayout::MapLayout(const ArchiveMap &map, int width, double minimumWidth)
    : m_map(&map)
    , m_width(map.segments().empty() ? 0 : std::max(width, 1))
{
    const std::vector<ArchiveMap::Segment> &segments = map.segments();
    if (segments.empty())
        return;
    const auto withMinimum = std::count_if(segments.cbegin(), segments.cend(),
                                           [](const auto &segment) { return hasMinimum(segment.kind); });
    const double minimum = withMinimum > 0 ? std::min(minimumWidth, m_width / (2.0 * double(withMinimum)))
                                           : 0.0;
    const double scale = scaleFor(segments, m_width, minimum);
    m_edges.reserve(segments.size() + 1);
    double edge = 0;
    for (const ArchiveMap::Segment &segment : segments) {
        m_edges.push_back(edge);
        const double scaled = double(segment.end - segment.begin) * scale;
        edge += hasMinimum(segment.kind) ? std::max(scaled, minimum) : scaled;
    }
    m_edges.push_back(m_width);
}

double MapLayout::position(qint64 byte) const
{
    if (m_width == 0 || byte >= m_map->archiveSize())
        return m_width;
    const std::vector<ArchiveMap::Segment> &segments = m_map->segments();
    const auto found = std::upper_bound(segments.cbegin(), segments.cend(), byte,
                                        [](qint64 b, const ArchiveMap::Segment &s) { return b < s.begin; });
    const std::size_t i = std::size_t(found - segments.cbegin()) - 1;
    const double fraction = double(byte - segments[i].begin) / double(segments[i].end - segments[i].begin);
    return m_edges[i] + fraction * (m_edges[i + 1] - m_edges[i]);
}

qint64 MapLayout::byteAt(double x) const
{
    if (m_width == 0)
        return 0;
    const std::vector<ArchiveMap::Segment> &segments = m_map->segments();
    const auto found = std::upper_bound(m_edges.cbegin(), m_edges.cend() - 1, x + Rounding);
    const std::size_t i = std::size_t(std::max<std::ptrdiff_t>(found - m_edges.cbegin() - 1, 0));
    const ArchiveMap::Segment &segment = segments[i];
    const double width = m_edges[i + 1] - m_edges[i];
    const double into = width > 0 ? (x - m_edges[i]) / width * double(segment.end - segment.begin) : 0;
    return std::clamp(segment.begin + qint64(std::floor(into + Rounding)), segment.begin, segment.end - 1);
}

ArchiveMap::Segment MapLayout::pixel(int x) const
{
    const std::vector<ArchiveMap::Segment> &segments = m_map->segments();
    const double left = x;
    const double right = x + 1.0;
    // The bytes any part of which lies in the pixel.
    ArchiveMap::Segment shown{byteAt(left), m_map->archiveSize(), ArchiveMap::Kind::Gap};
    if (x + 1 < m_width) {
        const qint64 last = byteAt(right);
        shown.end = position(last) < right - Rounding ? last + 1 : last;
    }
    shown.end = std::max(shown.end, shown.begin + 1);

    std::array<double, 4> widthOfKind{};
    double mostOfAnEntry = 0;
    const ArchiveMap::Segment *overlap = nullptr;
    std::size_t i = std::size_t(std::upper_bound(m_edges.cbegin(), m_edges.cend() - 1, left + Rounding)
                                - m_edges.cbegin());
    i = i > 0 ? i - 1 : 0;
    for (; i < segments.size() && m_edges[i] < right - Rounding; ++i) {
        const double covered = std::min(m_edges[i + 1], right) - std::max(m_edges[i], left);
        if (covered <= 0)
            continue;
        const ArchiveMap::Segment &segment = segments[i];
        widthOfKind[std::size_t(segment.kind)] += covered;
        if (segment.kind == ArchiveMap::Kind::Overlap && !overlap)
            overlap = &segment;
        if (segment.kind == ArchiveMap::Kind::Entry && covered > mostOfAnEntry) {
            mostOfAnEntry = covered;
            shown.entry = segment.entry;
        }
    }
    if (overlap) {
        shown.kind = ArchiveMap::Kind::Overlap;
        shown.entry = overlap->entry;
    } else {
        const auto most = std::max_element(widthOfKind.cbegin(), widthOfKind.cend());
        shown.kind = ArchiveMap::Kind(most - widthOfKind.cbegin());
        if (shown.kind != ArchiveMap::Kind::Entry)
            shown.entry = -1;
    }
    return shown;
}

std::vector<ArchiveMap::Segment> MapLayout::pixels(int first, int count) const
{
    std::vector<ArchiveMap::Segment> shown;
    first = std::clamp(first, 0, m_width);
    const int last = std::clamp(first + count, first, m_width);
    shown.reserve(std::size_t(last - first));
    for (int x = first; x < last; ++x)
        shown.push_back(pixel(x));
    return shown;
}

std::optional<std::pair<int, int>> MapLayout::entryPixels(int entry) const
{
    const std::optional<std::pair<qint64, qint64>> bytes = m_map->entryBytes(entry);
    if (!bytes || m_width == 0)
        return std::nullopt;
    const int first = std::clamp(int(std::floor(position(bytes->first) + Rounding)), 0, m_width - 1);
    const int last = std::clamp(int(std::ceil(position(bytes->second) - Rounding)) - 1, first, m_width - 1);
    return std::pair{first, last};
}
