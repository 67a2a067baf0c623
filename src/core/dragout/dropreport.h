#pragma once

#include "core/dragout/dragcontents.h"
#include "core/extract/extractionreport.h"

// What became of every entry of a drag: the entries refused before the drag (contents.refused)
// and those of the extraction's result, numbered by their place in the drag and named as they
// were dragged, in the drag's order, of all the drag's entries. result is that of extracting
// contents.entries.
ExtractionResult dropResult(const DragContents &contents, const ExtractionResult &result);

// The one message about the entries of a drag that did not arrive, by reason as the end of
// "Extract all" names them, when its files were given to the drop target to copy: how many it
// was given, or that nothing was dropped; with every one of them for the details. No failure
// when every entry arrived. A drop that the tool wrote into the drop's folder itself is
// reported as "Extract all" to that folder is.
ExtractionSummary dropSummary(const ExtractionResult &result);
