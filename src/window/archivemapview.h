#pragma once

#include "core/archive/archivemap.h"
#include "core/archive/maplayout.h"

#include <QWidget>

#include <vector>

class IndexTableModel;
class QScrollBar;

// The map of an archive (ArchiveMap) as a strip, from the archive's first byte at the left to
// its last at the right: the index, the entries in two alternating shades, the gaps and the
// overlaps each in colours of their own, and the selected entries over the upper part of them.
// Each entry is a few pixels wide at least, where the strip has room for that (MapLayout).
// The wheel zooms in and out around the pointer; zoomed in, a scroll bar under the strip, the
// horizontal wheel and Shift with the wheel move along it.
// A tooltip names what lies under the pointer; a click on an entry or an overlap chooses the
// entry that pixel shows.
class ArchiveMapView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ArchiveMapView)

public:
    // The colours of the kinds of bytes, for the legend too.
    static QColor colour(ArchiveMap::Kind kind);
    static QColor selectedColour();
    // The least width of an entry, in pixels, where the strip has room for it.
    static constexpr double MinimumEntryWidth = 3;

    // Shows the map of model's entries, and follows it when it is reset. model must outlive
    // the view.
    explicit ArchiveMapView(const IndexTableModel &model, QWidget *parent = nullptr);

    // The entries drawn as selected.
    void setSelectedEntries(std::vector<int> entries);
    // Moves along the zoomed strip so that entry's bytes show, where they do not.
    void showEntry(int entry);
    // How many times the width of the strip in view the whole strip is: 1 shows all of it.
    double zoom() const;
    // What the strip shows at x, in the widget's coordinates, as MapLayout::pixel() tells it;
    // nothing outside the strip.
    ArchiveMap::Segment pixelAt(int x) const;

    QSize sizeHint() const override;

signals:
    void entryClicked(int entry);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int stripWidth() const;
    int stripHeight() const;
    // Lays the strip out at m_zoom, keeping the byte at x in the widget where it is.
    void layOut(int x = 0);
    void placeScrollBar();
    QString describe(const ArchiveMap::Segment &pixel) const;

    const IndexTableModel &m_model;
    QScrollBar *m_scrollBar = nullptr;
    double m_zoom = 1;
    MapLayout m_layout;
    std::vector<ArchiveMap::Segment> m_pixels;  // those in view, from the scroll bar's value on
    std::vector<int> m_selected;
};
