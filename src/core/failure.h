#pragma once

#include <QString>

#include <system_error>

// A failed step as the user is told of it: "Error ", the number, CR LF, the description.
// Operating-system failures carry the system's own number and text; the tool's own refusals
// carry one of the numbers below.
struct Failure
{
    int number = 0;
    QString description;
};

// The tool's own error numbers, kept clear of the small numbers the system uses.
enum ToolError : int {
    ArchiveTruncated = 32001,
    FieldNotANumber = 32002,
    FieldNegative = 32003,
    FieldOutOfRange = 32004,
    RangePastEnd = 32005,
    NameRefused = 32006,
    OutputIsArchive = 32007,
    EntriesNotExtracted = 32008,
    LinkRefused = 32009,
    OwnFileRefused = 32010,
    ArchiveChanged = 32011,
    DragFolderNotMade = 32012,
};

// The system's number and text for error, followed by the path of the file or folder it
// happened to, as the system spells it, if it happened to one.
Failure systemFailure(std::error_code error, const QString &path);

// The text of the critical message box for the failure.
QString failureMessage(const Failure &failure);
