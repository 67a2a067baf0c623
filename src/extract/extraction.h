#pragma once

#include "platform/failure.h"

#include <QString>

#include <optional>

// What Extract works from: the current archive, the three detail-field texts as they stand,
// and the directory below which the entry is written.
struct ExtractRequest
{
    QString archivePath;       // sArcPath
    QString fileNameText;      // "Filename:" a backslash and the entry's relative path
    QString offsetText;        // "Offset:"
    QString sizeText;          // "Size:"
    QString programDirectory;
};

// Copies size bytes of the archive from offset on, verbatim, into the file at the program
// directory, a backslash and the "Filename:" text, after MakePath has created its folders.
// A former file of that name is replaced in full, or, on any failure, left as it was.
// Refused before anything is created: a field that is not a number, negative or outside
// 32 bits; a name that leads out of the program directory or names no file; a range that
// runs past the end of the archive; an output that is the archive itself.
std::optional<Failure> extractEntry(const ExtractRequest &request);
