#pragma once

#include "core/extract/extractor.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class CopySink;
class MessageBox;
class QPixmap;
class QTemporaryDir;
class QWidget;

// Drags of entries out of the tool, to a file manager. Each drag has a folder of its own in
// one folder of this run below the system's temporary folder; its entries are extracted there
// when a drop target asks for them (EntryDragData), and the file manager copies them from
// there. What a drag that ends without a drop has made goes at once; the rest, with the run's
// folder, goes with this.
class EntryDragger
{
public:
    // Failures are shown over window, and so is the progress of a copy that has run for
    // progressDelay; watchCopy, when given, is told where each copy is (tests hold it up there).
    EntryDragger(QWidget *window, MessageBox &messageBox, std::chrono::milliseconds progressDelay,
                 CopySink *watchCopy);
    ~EntryDragger();

    // Drags entries of the archive that places names (whose output folder is left aside) out of
    // source, showing picture below and right of the pointer, and returns once the drag has
    // ended. A drop target may ask for the files only after that (X11): they are extracted then.
    void drag(QWidget *source, const QPixmap &picture, const ExtractionPlaces &places,
              std::vector<EntryTexts> entries);

private:
    // A new, empty folder for one drag; none when it cannot be made, which has been shown.
    std::optional<QString> newDragFolder();

    QWidget *const m_window;
    MessageBox &m_messageBox;
    const std::chrono::milliseconds m_progressDelay;
    CopySink *const m_watchCopy;
    std::unique_ptr<QTemporaryDir> m_runFolder;  // made with the first drag
    int m_drags = 0;
};
