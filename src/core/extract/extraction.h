#pragma once

#include "platform/file.h"
#include "text/failure.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

// What Extract works from: the current archive, the three detail-field texts as they stand,
// and the folder below which the entry is written.
struct ExtractRequest
{
    QString archivePath;   // sArcPath
    QString fileNameText;  // "Filename:" a backslash and the entry's relative path
    QString offsetText;    // "Offset:"
    QString sizeText;      // "Size:"
    QString outputFolder;  // the program directory
};

// How one extraction ended: the file is written; the user stopped it and nothing was written;
// or it was refused or failed, and nothing was written.
struct Extracted
{
};
struct Cancelled
{
};
using ExtractOutcome = std::variant<Extracted, Cancelled, Failure>;

// Told, as a copy goes on, how many of the entry's bytes are copied so far; answering false
// abandons the copy, which then ends Cancelled.
using CopyProgress = std::function<bool(qint64 copied, qint64 size)>;

// Extracts entries of one archive, kept open from the first entry to the last.
class Extractor
{
public:
    Extractor(const QString &archivePath, const QString &outputFolder);

    // Copies the stored bytes the three texts describe, verbatim, into the file at the output
    // folder, a backslash and the "Filename:" text, after MakePath has created its folders.
    // A former file of that name is replaced in full, or, unless Extracted, left as it was.
    // Refused before anything is created: a field that is not a number, negative or outside
    // 32 bits; a name that leads out of the output folder or names no file; a range that runs
    // past the end of the archive; an output that is the archive itself.
    ExtractOutcome extract(const QString &fileNameText, const QString &offsetText,
                           const QString &sizeText, const CopyProgress &progress = {});

    // Why the archive cannot be read, which every extraction then reports.
    const std::optional<Failure> &archiveFailure() const { return m_openFailure; }

private:
    ExtractOutcome copyRange(qint64 offset, qint64 size, SaveFile &file,
                             const CopyProgress &progress);

    QString m_outputFolder;
    InputFile m_archive;
    std::optional<Failure> m_openFailure;
    std::int64_t m_archiveSize = 0;
    std::vector<char> m_buffer;
};

// Extracts the one entry the request describes.
ExtractOutcome extractEntry(const ExtractRequest &request, const CopyProgress &progress = {});
