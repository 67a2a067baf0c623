#pragma once

#include "text/failure.h"
#include "platform/file.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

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

// Told, as a copy goes on, how many of the entry's bytes are copied so far; answering false
// abandons the copy, which then fails with CopyCancelled and writes nothing.
using CopyProgress = std::function<bool(qint64 copied, qint64 size)>;

// Extracts entries of one archive, kept open from the first entry to the last.
class Extractor
{
public:
    Extractor(const QString &archivePath, const QString &programDirectory);

    // Copies the stored bytes the three texts describe, verbatim, into the file at the program
    // directory, a backslash and the "Filename:" text, after MakePath has created its folders.
    // A former file of that name is replaced in full, or, on any failure, left as it was.
    // Refused before anything is created: a field that is not a number, negative or outside
    // 32 bits; a name that leads out of the program directory or names no file; a range that
    // runs past the end of the archive; an output that is the archive itself.
    std::optional<Failure> extract(const QString &fileNameText, const QString &offsetText,
                                   const QString &sizeText, const CopyProgress &progress = {});

private:
    std::optional<Failure> copyRange(qint64 offset, qint64 size, SaveFile &file,
                                     const CopyProgress &progress);

    QString m_programDirectory;
    InputFile m_archive;
    std::optional<Failure> m_openFailure;
    std::int64_t m_archiveSize = 0;
    std::vector<char> m_buffer;
};

// Extracts the one entry the request describes.
std::optional<Failure> extractEntry(const ExtractRequest &request,
                                    const CopyProgress &progress = {});
