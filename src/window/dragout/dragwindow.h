#pragma once

#include "core/extract/extractentries.h"

#include <functional>
#include <vector>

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
};
