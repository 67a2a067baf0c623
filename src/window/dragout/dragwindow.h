#pragma once

#include "core/extract/extractentries.h"

#include <functional>
#include <vector>

class MessageBox;
class QWidget;

// What a drag of entries calls on in the window it is dragged out of.
struct DragWindow
{
    // The window whose rows are dragged: a drag's progress and messages show over it.
    QWidget *over = nullptr;
    MessageBox *messageBox = nullptr;
    // Extracts entries as places say as the window's one extraction, which shows the window
    // busy, with its progress over over and Cancel; report is told the result once, unless
    // the window closes first. False, and nothing started, while another extraction runs.
    std::function<bool(QWidget *over, const ExtractionPlaces &places,
                       std::vector<EntryTexts> entries,
                       std::function<void(const ExtractionResult &)> report)>
            extract;
    // Cancels the extraction that extract() started while it still runs; its report then
    // tells it cancelled.
    std::function<void()> cancelExtraction;
};
