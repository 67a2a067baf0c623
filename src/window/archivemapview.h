#pragma once

#include "core/archive/archivemap.h"

#include <QWidget>

#include <vector>

class IndexTableModel;

// The map of an archive (ArchiveMap) as a strip as wide as the widget, from the archive's first
// byte at the left to its last at the right: the index, the entries in two alternating shades,
// the gaps and the overlaps each in colours of their own, and the selected entries over the
// upper part of them.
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

    // Shows the map of model's entries, and follows it when it is reset. model must outlive
    // the view.
    explicit ArchiveMapView(const IndexTableModel &model, QWidget *parent = nullptr);

    // The entries drawn as selected.
    void setSelectedEntries(std::vector<int> entries);
    // What pixel x shows, as ArchiveMap::pixels() tells it.
    ArchiveMap::Segment pixelAt(int x) const;

    QSize sizeHint() const override;

signals:
    void entryClicked(int entry);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void layOut();
    QString describe(const ArchiveMap::Segment &pixel) const;

    const IndexTableModel &m_model;
    std::vector<ArchiveMap::Segment> m_pixels;  // one per pixel of the strip's width
    std::vector<int> m_selected;
};
