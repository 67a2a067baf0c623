#pragma once

#include "core/dragout/dragcontents.h"
#include "window/dragout/dragwindow.h"

#include <memory>
#include <vector>

class DragFolders;
class QPixmap;
class XdndDrag;

// Drags of entries out of the tool to a file manager, by what the system's drag and drop
// offers: on X11 XdndDrag, by the list of files of a folder of the run, or by saving into the
// drop's folder itself; elsewhere no drag starts. What arrives is the contents of the drag
// (dragContents()); entries refused before anything is made are named in the drop's message,
// and where none is left the drag does not start but says why.
class EntryDragger
{
public:
    // folders holds the files that drops are given; limit tells which drags are given them.
    EntryDragger(DragWindow window, DragFolders &folders, ListedDragLimit limit);
    ~EntryDragger();

    // Drags entries of the archive that places names (whose output folder is left aside) out of
    // source, over the window over, showing picture beside the pointer, and returns once the
    // drag has been dropped or has ended without a drop.
    void drag(QWidget *source, QWidget *over, const QPixmap &picture,
              const ExtractionPlaces &places, const std::vector<EntryTexts> &entries);
    // The window closes: a drag's extraction has been stopped, and nothing more is delivered.
    void end();

private:
    const DragWindow m_window;
    DragFolders &m_folders;
    const ListedDragLimit m_limit;
    std::unique_ptr<XdndDrag> m_drag;  // the last, which answers its drop target's requests
};
