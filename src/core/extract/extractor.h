#pragma once

#include "core/archive/entryrange.h"
#include "core/archive/entryrecords.h"
#include "core/extract/copyprogress.h"
#include "core/extract/entryname.h"
#include "core/failure.h"
#include "core/extract/outputfolders.h"
#include "core/extract/ownfiles.h"
#include "core/platform/inputfile.h"
#include "core/platform/rangecopier.h"
#include "core/platform/savefile.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

// Where an extraction reads and writes.
struct ExtractionPlaces
{
    QString archivePath;
    std::optional<FileStamp> listedArchive = std::nullopt;  // as listed: it must still be that
    QString outputFolder;   // where the entries go: the program folder, or another
    QString programFolder;  // where the tool's own files are
    // How messages name the output folder where it is no place the user knows (a drag's, of
    // the tool's own); they then name the files below it by their entries' names. Empty: by
    // its path.
    QString shownOutputFolder = QString();
};

// The detail-field texts of one entry that its extraction works from.
struct EntryTexts
{
    QString fileNameText;  // "Filename:" a backslash and the entry's relative path
    QString offsetText;    // "Offset:"
    QString sizeText;      // "Size:"

    // Those of an entry's six detail texts, as its column holds them.
    static EntryTexts of(const DetailTexts &texts)
    {
        return {texts[FileNameField], texts[OffsetField], texts[SizeField]};
    }
};

// The texts of every entry of a load, in list order.
std::vector<EntryTexts> entryTextsOf(const EntryRecords &entries);

// How one extraction ended: the file is written; the user stopped it and nothing was written;
// or it was refused or failed, and nothing was written.
struct Extracted
{
};
struct Cancelled
{
};
using ExtractOutcome = std::variant<Extracted, Cancelled, Failure>;

// An entry as far as it is checked before anything is made for it.
struct CheckedEntry
{
    EntryRange range;
    EntryName name;
};

// Ways into paths the system takes seldom, for tests; off by default.
struct ExtractionOptions
{
    SaveFileOptions save{};
    RangeCopierOptions copy{};
    // How many entries a list copies at once; 0: as many as the machine has cores, at most 8.
    int workers = 0;
};

// Extracts entries of one archive into one folder, both opened once, as made, and kept open
// from the first entry to the last. Every caller extracts through it: the window's copy, the
// tests, the fuzz targets and the benchmarks.
class Extractor
{
public:
    explicit Extractor(const ExtractionPlaces &places, const ExtractionOptions &options = {});

    // Why no entry can be extracted at all: the archive cannot be read or has changed since
    // it was listed, or the output folder cannot be opened. extract() then returns it.
    const std::optional<Failure> &setupFailure() const { return m_setupFailure; }

    // What is refused before anything is made: a field that is not a number, negative or
    // outside 32 bits; a name that EntryName refuses; a range that runs past the end of the
    // archive.
    std::variant<CheckedEntry, Failure> check(const EntryTexts &entry) const;

    // Copies the stored bytes of the checked range, verbatim, into the file that name makes
    // below the output folder, after making its folders. A former file of that name is
    // replaced in full, or, unless Extracted, left as it was. Refused before anything is made:
    // an archive that has changed since it was listed (or, not listed, since it was opened).
    // Refused before the file is written: a link or mount point on the way; an output that is
    // the archive itself or one of the tool's own files. Refused once the bytes are copied,
    // before the file takes its name: an archive that has changed meanwhile. A failure of the
    // archive, or an output folder that has been removed, meets every later entry too
    // (Failure::meetsEveryEntry).
    ExtractOutcome extract(const CheckedEntry &entry, const CopyControl &control = {});

    // check(), then extract(): an entry alone.
    ExtractOutcome extract(const EntryTexts &entry, const CopyControl &control = {});

    // The path of the first depth parts below the output folder, for messages.
    QString shownPath(const QStringList &parts, qsizetype depth) const
    {
        return m_folders.shownPath(parts, depth);
    }

private:
    ExtractOutcome copyRange(const EntryRange &range, SaveFile &file, const EntryName &name,
                             const CopyControl &control);
    // failure, or where the output folder has been removed, that: it stops a list.
    Failure withOutputFolderGone(Failure failure) const;

    const ExtractionOptions m_options;
    InputFile m_archive;
    FileStamp m_archiveStamp;
    FileStamp m_listedArchive;  // what the archive must still be: as listed, or as opened
    bool m_checkedJustNow = false;  // as the last entry's copy ended
    QString m_shownArchive;
    std::optional<OwnFiles> m_own;  // once the archive is open
    OutputFolders m_folders;
    RangeCopier m_copier;
    std::optional<Failure> m_setupFailure;
};
