/*
 * Lists the entries that have a problem, one line each, and ends with a sentence that counts them.
 * The index is loaded first, IndexProblems is given all its entries at once, and the loop then
 * asks it for each entry's text. The lines gather in one string that is written at the end in a
 * single call, so the exit status can join the count, the index's status and the success of the
 * writing.
 */
#include "cli/checkcommand.h"

#include "cli/commandline.h"
#include "cli/console.h"
#include "cli/exitstatus.h"
#include "cli/listedindex.h"
#include "core/archive/entryplaces.h"
#include "core/archive/indexproblems.h"
#include "core/text/fieldtext.h"

#include <QDir>

using namespace Qt::StringLiterals;

int runCheck(const QStringList &arguments)
{
    CommandLine line(u"check"_s, u"[options] ARCHIVE"_s,
                     u"Prints what is wrong with the archive's entries, as the index window "
                     u"shows it, one entry a line: bytes past the end of the archive, a negative "
                     u"offset or size, bytes that overlap another entry's, a name that Extract "
                     u"refuses, a name that leads to the same file as an earlier entry's."_s,
                     u"  0  no entry has a problem\n"
                     u"  1  some have\n"
                     u"  2  the command line is wrong\n"
                     u"  3  the archive cannot be read, or its index ends early\n"_s);
    line.parser().addPositionalArgument(u"ARCHIVE"_s, u"The ARC archive."_s);
    if (const std::optional<int> status = line.parse(arguments))
        return *status;
    if (line.parser().positionalArguments().size() != 1)
        return line.usageError(u"Give one archive."_s);

    const ListedIndex index = loadListedIndex(line.parser().positionalArguments().front(),
                                              line.namesCodePage());
    if (!index.isOpen())
        return index.status();
    const EntryRecords &entries = index.load.entries;
    const IndexProblems problems(entries, index.archiveSize(), EntryPlaces(entries));
    QString text;
    for (int entry = 0; entry < entries.count(); ++entry) {
        const QString problem = problems.text(entry);
        // An empty text means the entry has none. Entries are numbered from 1 for the reader, so
        // entry 0 is told as "entry 1".
        if (!problem.isEmpty()) {
            text += u"entry %1, \"%2\": %3\n"_s.arg(QString::number(entry + 1),
                                                   shownText(entries.rowText(entry)),
                                                   shownText(problem));
        }
    }
    const QString archive = QDir::toNativeSeparators(index.archivePath);
    const int count = problems.count();
    // An archive without entries is told apart first; otherwise it would fall to the sentences
    // about entries that have no problem.
    if (entries.count() == 0) {
        text += u"The archive \"%1\" lists no entries.\n"_s.arg(archive);
    } else if (count == 0) {
        text += entries.count() == 1
                ? u"The one entry in \"%1\" has no problem.\n"_s.arg(archive)
                : u"None of the %1 entries in \"%2\" has a problem.\n"_s.arg(
                          QString::number(entries.count()), archive);
    } else {
        text += u"%1 of the %2 entries in \"%3\" %4.\n"_s.arg(
                QString::number(count), QString::number(entries.count()), archive,
                count == 1 ? u"has a problem"_s : u"have problems"_s);
    }
    const int status = count > 0 ? ExitSomeFailed : ExitDone;
    // The text is written whatever the count; a failed write gives 1 even where no entry has a
    // problem.
    return worseStatus(index.status(), printOutput(text) ? status : ExitSomeFailed);
}
