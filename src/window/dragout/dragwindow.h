#pragma once

#include "core/dragout/dragcontents.h"
#include "core/extract/extractentries.h"

#include <chrono>
#include <functional>
#include <vector>

class DragFolders;
class MessageBox;
class QWidget;

// How the window took a drag's extraction.
enum class DragExtraction {
    Started,
    Declined,  // the user did not want the entries where the drop would put them
    Busy,      // another extraction runs
};

// What a drag of entries calls on in the window it is dragged out of.
struct DragWindow
{
    // The window whose rows are dragged: a drag's progress and messages show over it.
    QWidget *over = nullptr;
    MessageBox *messageBox = nullptr;
    // Extracts entries as places say as the window's one extraction, which shows the window
    // busy, with its progress over over and Cancel; report is told the result once, unless
    // the window closes first. Into a folder the user dropped them in, the window may ask the
    // user first, as "Extract to…" does. Unless Started, nothing was extracted.
    std::function<DragExtraction(QWidget *over, const ExtractionPlaces &places,
                                 std::vector<EntryTexts> entries,
                                 std::function<void(const ExtractionResult &)> report)>
            extract;
    // Cancels the extraction that extract() started while it still runs; its report then
    // tells it cancelled.
    std::function<void()> cancelExtraction;
#ifdef Q_OS_WIN
    // Shows the window busy, or ready again, while the drop target copies a drop: nothing is
    // extracted meanwhile.
    std::function<void(bool busy)> setBusy;
    // How long the target copies before the progress of its copy shows.
    std::chrono::milliseconds progressDelay{500};
#endif
};

// What drags need beyond their window, given by whoever runs it.
struct DragServices
{
#ifndef Q_OS_WIN
    // Where drags leave the files that drop targets copy, which may outlive the window (X11).
    DragFolders *folders = nullptr;
    // Which drags are extracted as they start, for the drop target to copy; tests lower it.
    ListedDragLimit listedLimit{};
#endif
};
