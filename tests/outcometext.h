#pragma once

#include "extract/extraction.h"

#include <QString>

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
