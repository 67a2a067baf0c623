/*
 * Copies one byte range of an archive to standard output. The range comes from an entry's offset
 * and size texts, from the two options, or from a mix, and goes as text through entryRange(),
 * whichever its source. The refusals come before RangeCopier starts, so they leave the output
 * without a byte. Failures are told on standard error, and where the fault is not the archive's,
 * the index's own status is combined with that of the command.
 */
#include "cli/catcommand.h"

#include "cli/commandline.h"
#include "cli/console.h"
#include "cli/exitstatus.h"
#include "cli/listedindex.h"
#include "core/archive/entryrange.h"
#include "core/archive/listedarchive.h"
#include "core/platform/rangecopier.h"
#include "core/platform/standardstream.h"
#include "core/text/fieldtext.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// A name as typed, compared as the game's system compares names: without regard to case, "/"
// for "\", the leading backslash given or not.
QString comparedName(QString name)
{
    // Slashes are turned before the leading backslash is looked for: "/Textures/Wall.TGA" and
    // "textures\wall.tga" both become "\textures\wall.tga", whereas the other order would give the
    // first a second backslash.
    name.replace(u'/', u'\\');
    if (!name.startsWith(u'\\'))
        name.prepend(u'\\');
    return name.toCaseFolded();
}

// The last entry of that name: the one whose file Extract all leaves.
int entryNamed(const EntryRecords &entries, const QString &typed)
{
    const QString wanted = comparedName(typed);
    // Runs from the end, so the first match is the last entry of the name: with the same name at 0
    // and 2 it gives 2. An empty list gives -1.
    for (int entry = entries.count() - 1; entry >= 0; --entry) {
        if (comparedName(entries.rowText(entry)) == wanted)
            return entry;
    }
    return -1;
}

} // namespace

int runCat(const QStringList &arguments)
{
    CommandLine line(
            u"cat"_s, u"[options] ARCHIVE [ENTRY]"_s,
            u"Writes the stored bytes of the entry named ENTRY, unchanged, to standard output, "
            u"which must be a file or a pipe, not the terminal: \"> file\" or \"| program\". "
            u"ENTRY is its name as the list shows it, with or without the leading backslash, "
            u"\"/\" or \"\\\" between folders, in any case; of several entries of that name, "
            u"the last, whose file Extract all leaves. --offset and --size carve another range, "
            u"as typing into the detail fields does: instead of the entry's, or without an "
            u"entry, of the archive."_s,
            u"  0  the bytes were written\n"
            u"  1  no entry has that name, the range is refused, or the output failed\n"
            u"  2  the command line is wrong\n"
            u"  3  the archive cannot be read, or it changed since its index was read\n"_s);
    QCommandLineParser &parser = line.parser();
    const QCommandLineOption offsetOption(
            u"offset"_s, u"Where the bytes start in the archive, as \"Offset:\" takes it: decimal "
                         u"(1e3 too) or hexadecimal after 0x or &H."_s,
            u"offset"_s);
    const QCommandLineOption sizeOption(u"size"_s,
                                        u"How many bytes, as \"Size:\" takes it."_s, u"size"_s);
    parser.addOption(offsetOption);
    parser.addOption(sizeOption);
    parser.addPositionalArgument(u"ARCHIVE"_s, u"The ARC archive."_s);
    parser.addPositionalArgument(u"ENTRY"_s, u"The entry's name."_s, u"[ENTRY]"_s);
    // Options and arguments are declared above this call because parse() refuses an option the
    // parser does not know, and its help lists the declared ones.
    if (const std::optional<int> status = line.parse(arguments))
        return *status;
    const QStringList positional = parser.positionalArguments();
    // An archive alone needs both options, as there is no entry to fill in a missing half; with an
    // entry, each of them may be left out.
    const bool carved = parser.isSet(offsetOption) && parser.isSet(sizeOption);
    if (positional.size() > 2 || positional.isEmpty() || (positional.size() == 1 && !carved))
        return line.usageError(u"Give one archive and one entry, or --offset and --size."_s);
    StandardStream output(StandardStream::Output);
    // An archive's bytes may hold what a terminal takes for its own commands.
    if (output.isTerminal())
        return line.usageError(u"The bytes are not written to a terminal: send them to a file "
                               u"(\"> file\") or a program (\"| program\")."_s);

    const ListedIndex index = loadListedIndex(positional.front(), line.namesCodePage());
    if (!index.isOpen())
        return index.status();
    const QString archive = QDir::toNativeSeparators(index.archivePath);
    QString offsetText = parser.value(offsetOption);
    QString sizeText = parser.value(sizeOption);
    if (positional.size() == 2) {
        const int entry = entryNamed(index.load.entries, positional[1]);
        if (entry < 0) {
            printFailure({NoSuchEntry, u"The archive \"%1\" has no entry named \"%2\"."_s.arg(
                                               archive, shownText(positional[1]))});
            return worseStatus(index.status(), ExitSomeFailed);
        }
        const DetailTexts texts = index.load.entries.texts(entry);
        // Each half is replaced on its own: with --offset 100 and an entry of size 40, the 40
        // bytes from 100 are written.
        if (!parser.isSet(offsetOption))
            offsetText = texts[OffsetField];
        if (!parser.isSet(sizeOption))
            sizeText = texts[SizeField];
    }

    const std::variant<EntryRange, Failure> range = entryRange(offsetText, sizeText);
    if (const Failure *failure = std::get_if<Failure>(&range)) {
        printFailure(*failure);
        return worseStatus(index.status(), ExitSomeFailed);
    }
    const auto [offset, size] = std::get<EntryRange>(range);
    InputFile file;
    FileStamp stamp;
    if (const std::optional<Failure> failure =
                openListedArchive(index.archivePath, index.load.archive, file, stamp)) {
        printFailure(*failure);
        return ExitArchiveUnreadable;
    }
    // Measured against the size of the file just opened, not against what the index said; an
    // entry's own range can fail here too.
    if (const std::optional<Failure> failure = rangePastEnd(std::get<EntryRange>(range), stamp.size)) {
        printFailure(*failure);
        return worseStatus(index.status(), ExitSomeFailed);
    }
    const std::optional<FileStamp> into = output.fileStamp();
    // Must come before the copy: output appended to the archive (">>") would change the very file
    // being read. An output that gives no stamp is not compared.
    if (into && into->isSameFile(stamp)) {
        printFailure({OutputIsArchive, u"Standard output is the archive \"%1\" itself: nothing was "
                                       u"written to it."_s.arg(archive)});
        return worseStatus(index.status(), ExitSomeFailed);
    }

    RangeCopier copier;
    const RangeCopier::Result copied = copier.copy(file, offset, size, output);
    // Reading and writing failures end differently: 3 where the archive could not be read, 1
    // combined with the index's status where the output failed.
    if (copied.error && copied.whileReading) {
        printFailure(systemFailure(copied.error, FailedOn::Archive, archive));
        return ExitArchiveUnreadable;
    }
    if (copied.error) {
        printFailure({copied.error.value(),
                      u"Standard output took %1 of the entry's %2 bytes, then failed. The system "
                      u"says: %3."_s.arg(QString::number(copied.copied), QString::number(size),
                                         systemText(copied.error))});
        return worseStatus(index.status(), ExitSomeFailed);
    }
    // No error, yet fewer bytes than asked for, means the reading met the end of the file: 600 of
    // 1000 bytes copied ends with 3.
    if (copied.copied < size) {
        printFailure({RangePastEnd,
                      u"The archive \"%1\" ended after %2 of the entry's %3 bytes while they were "
                      u"written: it changed since its index was read."_s.arg(
                              archive, QString::number(copied.copied), QString::number(size))});
        return ExitArchiveUnreadable;
    }
    // Even after a full copy the index's own status decides, so this is not a plain 0.
    return index.status();
}
