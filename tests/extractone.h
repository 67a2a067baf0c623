#pragma once

#include "core/extract/extractor.h"

#include <QString>

// One entry through the extractor, as the window's "Extract" runs it: a list of one.
inline ExtractOutcome extractOne(const ExtractionPlaces &places, const EntryTexts &entry,
                                 const ExtractionOptions &options = {})
{
    return Extractor(places, options).extract(entry);
}

// An extraction's outcome as a test reports it: empty when the file was written, so that
// QCOMPARE(outcomeText(...), QString()) shows the message of any failure.
inline QString outcomeText(const ExtractOutcome &outcome)
{
    if (std::holds_alternative<Cancelled>(outcome))
        return QStringLiteral("cancelled");
    if (const Failure *failure = std::get_if<Failure>(&outcome))
        return failureMessage(*failure);
    return QString();
}
