#pragma once

#include "core/archive/archivemap.h"

#include <optional>
#include <utility>
#include <vector>

// Where the segments of an ArchiveMap lie on a strip of pixels, from the archive's first byte
// at its left edge to its last at its right: every segment as wide as its bytes at one scale,
// but those of the index and of entries (their overlaps too) at least minimumWidth pixels
// wide, so that a small entry beside large ones still shows; the bytes no entry covers keep the
// scale, so the gaps between entries stay in proportion to each other and to the larger entries.
// Where the minimums would take more than half the strip, they shrink to share that half.
class MapLayout
{
public:
    MapLayout() = default;
    // A strip width pixels wide, at least one; empty for an empty archive. map must outlive
    // the layout.
    MapLayout(const ArchiveMap &map, int width, double minimumWidth);

    int width() const { return m_width; }

    // What pixel x of the strip shows: the bytes of the archive any part of which lies in it,
    // at least one; an overlap where any of them lies in one, else the kind that takes most
    // of the pixel, and of the entries the one that takes most of it. For x in [0, width()).
    ArchiveMap::Segment pixel(int x) const;
    // Pixels first to first + count - 1, within the strip.
    std::vector<ArchiveMap::Segment> pixels(int first, int count) const;
    // The first and the last pixel that show bytes of entry; none when it covers nothing.
    std::optional<std::pair<int, int>> entryPixels(int entry) const;
    // Where byte begins on the strip, in pixels from its left edge; the archive's size gives
    // the right edge.
    double position(qint64 byte) const;
    // The byte at position x of the strip, within the archive; 0 for an empty one.
    qint64 byteAt(double x) const;

private:
    const ArchiveMap *m_map = nullptr;
    int m_width = 0;
    std::vector<double> m_edges;  // the left edge of each segment, then the strip's right edge
};
