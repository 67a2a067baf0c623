#pragma once

#include <QString>

#include <system_error>

// A failed step as the user is told of it: "Error ", the number, CR LF, the description, which
// says what happened.
// Operating-system failures carry the system's own number; the tool's own refusals carry one of
// the numbers below.
struct Failure
{
    int number = 0;
    QString description;
    // It is a failure of the archive (it cannot be read, it has changed) or of the output
    // folder (it has gone), which every entry after it would meet: "Extract all" stops there.
    bool meetsEveryEntry = false;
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
    NoArchiveOpen = 32012,
    NoEntryChosen = 32013,
    CommandLineRefused = 32014,
    DragFolderNotMade = 32015,
    InTheWay = 32016,
    NoSuchEntry = 32017,
    AmongSettings = 32018,
};

// What the path of a system failure names, which the failure is told in terms of.
enum class FailedOn { Archive, Folder, File };

// The system's failure error at path (in the system's notation): told in the user's terms where
// the tool knows its kind (a file in the way of a folder, a folder in the way of a file, a file
// in use by another program, a read-only file, an archive that is gone, a full disk, ...), the
// system's own words after that, and the system's number.
Failure systemFailure(std::error_code error, FailedOn on, const QString &path);

// The system's own description of error, without its closing full stop.
QString systemText(std::error_code error);

// The text of the critical message box for the failure.
QString failureMessage(const Failure &failure);
