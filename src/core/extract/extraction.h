#pragma once

#include "entryrange.h"
#include "makepath.h"
#include "ownfiles.h"
#include "platform/file.h"
#include "text/failure.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

// Where an extraction reads and writes.
struct ExtractionPlaces
{
    QString archivePath;                     // sArcPath
    std::optional<FileStamp> listedArchive = std::nullopt;  // as listed: it must still be that
    QString outputFolder;                    // where the entries go: the program folder, or another
    QString programFolder;                   // where the tool's own files are
};

// What Extract works from: the places, and the three detail-field texts as they stand.
struct ExtractRequest
{
    ExtractionPlaces places;
    QString fileNameText;  // "Filename:" a backslash and the entry's relative path
    QString offsetText;    // "Offset:"
    QString sizeText;      // "Size:"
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

// Extracts entries of one archive into one folder, both kept open from the first entry to the
// last.
class Extractor
{
public:
    explicit Extractor(const ExtractionPlaces &places);

    // Copies the stored bytes the three texts describe, verbatim, into the file that the
    // "Filename:" text names below the output folder, after MakePath has made its folders.
    // A former file of that name is replaced in full, or, unless Extracted, left as it was.
    // Refused before anything is made: a field that is not a number, negative or outside
    // 32 bits; a name that leads out of the output folder or names no file; a range that runs
    // past the end of the archive; an archive that is no longer the file listed, checked for
    // each entry. Refused before the file is written: a link or mount point on the way; an
    // output that is the archive itself or one of the tool's own files.
    ExtractOutcome extract(const QString &fileNameText, const QString &offsetText,
                           const QString &sizeText, const CopyProgress &progress = {});

    // Why no entry can be extracted at all: the archive cannot be read or has changed since
    // it was listed, or the output folder cannot be opened.
    const std::optional<Failure> &setupFailure() const { return m_setupFailure; }

private:
    // The file's folders and name are spelt out in a message only.
    ExtractOutcome copyRange(const EntryRange &entry, SaveFile &file, const QStringList &folders,
                             const QString &fileName, const CopyProgress &progress);

    InputFile m_archive;
    FileStamp m_archiveStamp;
    std::optional<FileStamp> m_listedArchive;
    QString m_shownArchive;
    OutputFolders m_folders;
    OwnFiles m_own;
    RangeCopier m_copier;
    std::optional<Failure> m_setupFailure;
};

// Extracts the one entry the request describes.
ExtractOutcome extractEntry(const ExtractRequest &request, const CopyProgress &progress = {});
