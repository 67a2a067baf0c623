#pragma once

#include "core/dragout/dragcontents.h"
#include "window/dragout/dragwindow.h"

#include <memory>
#include <vector>

class QPixmap;
#ifdef Q_OS_WIN
class DropTransfer;
class ExtractionProgress;
#else
class XdndDrag;
#endif

// Drags of entries out of the tool to a file manager, by what the system's drag and drop
// offers: on X11 XdndDrag, by the list of files of a folder of the run, or by saving into the
// drop's folder itself; on Windows as virtual files (VirtualFiles), which the target copies
// from streams of the archive. What arrives is the contents of the
// drag (dragContents()); entries refused before anything is made are named in the drop's
// message, and where none is left the drag does not start but says why, as it does when the
// archive has changed since it was listed, and on a platform it has no way for (Wayland's
// own).
class EntryDragger
{
public:
    EntryDragger(DragWindow window, DragServices services);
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
    const DragServices m_services;
#ifdef Q_OS_WIN
    // While a target copies a drop asynchronously: what it has read, and its progress.
    void copyStarted(QWidget *over, int files);
    void copyEnded(QWidget *over, const DragContents &contents, const std::vector<EntryFailure> &refused,
                   long result);

    std::shared_ptr<DropTransfer> m_transfer;
    std::unique_ptr<ExtractionProgress> m_progress;
    bool m_copying = false;
#else
    std::unique_ptr<XdndDrag> m_drag;  // the last, which answers its drop target's requests
#endif
};
