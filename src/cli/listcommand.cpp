/*
 * Lists the entries of one archive as plain names, aligned columns, tab-separated lines or JSON.
 * runList checks the command line, loads the index and picks one formatter; each builds the whole
 * text in memory, and it is printed at the end in one go. The three formats with columns share
 * columnTexts, whose arrays are indexed by Column, so the enum, ColumnNames, the titles and that
 * function must keep the same order. An index that ends early still gets its complete entries
 * listed, and the exit status tells of the failure.
 */
#include "cli/listcommand.h"

#include "cli/commandline.h"
#include "cli/console.h"
#include "cli/exitstatus.h"
#include "cli/listedindex.h"
#include "core/archive/entryplaces.h"
#include "core/archive/indexproblems.h"
#include "core/platform/ansitext.h"
#include "core/text/fieldtext.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The columns of --long and of the formats for programs, by the names the latter give them.
enum Column { Number, Name, Offset, Size, End, Unk1, Unk2, Unk3, Problem, ColumnCount };
// Indexed by Column, so the order must be the enum's. These are the keys and titles that programs
// read; the titles for people are in longList.
const std::array<QString, ColumnCount> ColumnNames = {
        u"number"_s, u"name"_s, u"offset"_s, u"size"_s, u"end"_s,
        u"unk1"_s,   u"unk2"_s, u"unk3"_s,   u"problem"_s,
};

// The texts of one entry's columns: those of its detail fields, its end, its problems.
std::array<QString, ColumnCount> columnTexts(const EntryRecords &entries, int entry,
                                             const IndexProblems &problems)
{
    // The texts are returned unescaped: the text formats pass them through shownText themselves,
    // while JSON takes them as they are.
    const DetailTexts texts = entries.texts(entry);
    const ArcIndex::Record record = entries.record(entry);
    // Entries count from 0 inside the program and from 1 in the output. The offset is widened
    // before the size is added, since two 32-bit values can overflow: 2000000000 + 2000000000
    // gives 4000000000, past what a qint32 holds.
    return {QString::number(entry + 1),
            texts[FileNameField],
            texts[OffsetField],
            texts[SizeField],
            QString::number(qint64(record.offset) + record.size),
            texts[Unk1Field],
            texts[Unk2Field],
            texts[Unk3Field],
            problems.text(entry)};
}

QString names(const EntryRecords &entries)
{
    // An archive without entries gives an empty text, not an empty line.
    QString text;
    for (int entry = 0; entry < entries.count(); ++entry) {
        text += shownText(entries.rowText(entry));
        text += u'\n';
    }
    return text;
}

// Lined up in columns under their titles, the numbers to the right; a name, which may hold
// spaces, after the numbers; the problems, where there are any, last.
QString longList(const EntryRecords &entries, const IndexProblems &problems)
{
    // The order on the line, which differs from the enum's; Number is left out. Problem must stay
    // last, because the line is broken off there when no entry has a problem.
    constexpr std::array<Column, 8> shown = {Offset, Size, End, Unk1, Unk2, Unk3, Name, Problem};
    const std::array<QString, ColumnCount> titles = {
            QString(), u"Filename"_s, u"Offset"_s, u"Size"_s,    u"End"_s,
            u"UNK1"_s, u"UNK2"_s,     u"UNK3"_s,   u"Problem"_s,
    };
    // All rows are kept until the widths are known, as the last entry may be the one that widens a
    // column.
    std::vector<std::array<QString, ColumnCount>> rows;
    rows.reserve(std::size_t(entries.count()));
    std::array<qsizetype, ColumnCount> widths{};
    // Starting from the titles keeps a column at least as wide as its title: sizes of one digit
    // still get the four characters of "Size".
    for (const Column column : shown)
        widths[column] = titles[column].size();
    for (int entry = 0; entry < entries.count(); ++entry) {
        rows.push_back(columnTexts(entries, entry, problems));
        // Escaped before it is measured, because escaping changes the length: a tab is one
        // character, but \"[U+0009]\" takes eight.
        for (QString &text : rows.back())
            text = shownText(text);
        for (const Column column : shown)
            widths[column] = std::max(widths[column], rows.back()[column].size());
    }
    const bool anyProblem = problems.count() > 0;
    // Used for the titles and the rows alike, so both get the same padding and gaps. Problem is
    // added without padding, since nothing follows it.
    const auto line = [&](const std::array<QString, ColumnCount> &texts) {
        QString text;
        for (const Column column : shown) {
            if (column == Problem && !anyProblem)
                break;
            if (column == Problem)
                text += texts[column];
            else if (column == Name)
                text += texts[column].leftJustified(widths[column]);
            else
                text += texts[column].rightJustified(widths[column]);
            text += u"  "_s;
        }
        // No spaces at the end of a line.
        while (text.endsWith(u' '))
            text.chop(1);
        return text + u'\n';
    };
    QString text = line(titles);
    for (const auto &row : rows)
        text += line(row);
    return text;
}

// One line of titles, then one line an entry; no tab or line break within a field.
QString tsvList(const EntryRecords &entries, const IndexProblems &problems)
{
    // The titles and the fields below both run through the columns in enum order, which is what
    // keeps each value under its title. Unlike the long list, this one has the number, and the
    // problem column is there even when it is empty throughout.
    QStringList titles(ColumnNames.cbegin(), ColumnNames.cend());
    QString text = titles.join(u'\t') + u'\n';
    for (int entry = 0; entry < entries.count(); ++entry) {
        const std::array<QString, ColumnCount> texts = columnTexts(entries, entry, problems);
        for (int column = 0; column < ColumnCount; ++column) {
            if (column > 0)
                text += u'\t';
            text += shownText(texts[std::size_t(column)]);
        }
        text += u'\n';
    }
    return text;
}

// The archive, the code page of its names and its entries, every column a member; the name as
// it is, the numbers as numbers, UNK1 to UNK3 in the hexadecimal texts of their fields.
QString jsonList(const QString &archive, unsigned codePage, const EntryRecords &entries,
                 const IndexProblems &problems)
{
    QJsonArray array;
    for (int entry = 0; entry < entries.count(); ++entry) {
        const std::array<QString, ColumnCount> texts = columnTexts(entries, entry, problems);
        const ArcIndex::Record record = entries.record(entry);
        QJsonObject object;
        // The numbers come from the record rather than from texts, so that they are written as
        // JSON numbers. QJsonObject keeps its members sorted by key, so the order of these
        // assignments does not show in the output.
        object[ColumnNames[Number]] = entry + 1;
        object[ColumnNames[Name]] = texts[Name];
        object[ColumnNames[Offset]] = record.offset;
        object[ColumnNames[Size]] = record.size;
        // Widened before adding, as in columnTexts.
        object[ColumnNames[End]] = qint64(record.offset) + record.size;
        for (const Column column : {Unk1, Unk2, Unk3, Problem})
            object[ColumnNames[column]] = texts[column];
        array.append(object);
    }
    // A code page of 0 stands for the system's, so the actual number is looked up and written: a
    // reader on another machine could not tell what 0 meant. The cast is there because QJsonValue
    // has no constructor for unsigned.
    const QJsonObject document{
            {u"archive"_s, QDir::toNativeSeparators(archive)},
            {u"codePage"_s, qint64(codePage == 0 ? AnsiText::codePage() : codePage)},
            {u"entries"_s, array},
    };
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
}

} // namespace

int runList(const QStringList &arguments)
{
    CommandLine line(u"list"_s, u"[options] ARCHIVE"_s,
                     u"Prints the names of the archive's entries, one a line, as the window's "
                     u"list shows them. A control character in a name is written as its code "
                     u"(\"[U+0009]\")."_s,
                     u"  0  the entries were listed\n"
                     u"  2  the command line is wrong\n"
                     u"  3  the archive cannot be read, or its index ends early: the complete "
                     u"entries are listed\n"_s);
    QCommandLineParser &parser = line.parser();
    const QCommandLineOption longOption(
            u"long"_s, u"Adds the offset, size, end, UNK1, UNK2 and UNK3 of each entry, as the "
                       u"detail fields show them, and its problems, as the index window shows "
                       u"them."_s);
    const QCommandLineOption format(
            u"format"_s,
            u"text (the default), tsv or json: every column of --long, under a line of their "
            u"names (number, name, offset, size, end, unk1, unk2, unk3, problem), or the "
            u"same as JSON, where the names are exactly as decoded."_s,
            u"format"_s, u"text"_s);
    parser.addOption(longOption);
    parser.addOption(format);
    parser.addPositionalArgument(u"ARCHIVE"_s, u"The ARC archive."_s);
    // A status here means that the command ends now, with nothing listed.
    if (const std::optional<int> status = line.parse(arguments))
        return *status;
    const QString formatName = parser.value(format);
    if (!QStringList{u"text"_s, u"tsv"_s, u"json"_s}.contains(formatName))
        return line.usageError(u"The format \"%1\" is none of text, tsv and json."_s.arg(formatName));
    if (parser.positionalArguments().size() != 1)
        return line.usageError(u"Give one archive."_s);

    const ListedIndex index = loadListedIndex(parser.positionalArguments().front(),
                                              line.namesCodePage());
    // The load has already printed its failure, so only the status is left to return. A failure
    // with an open archive goes on below.
    if (!index.isOpen())
        return index.status();
    const EntryRecords &entries = index.load.entries;
    QString text;
    // Names alone need no search for problems, so it is skipped. With tsv or json, --long changes
    // nothing, as they have every column anyway.
    if (formatName == u"text"_s && !parser.isSet(longOption)) {
        text = names(entries);
    } else {
        const IndexProblems problems(entries, index.archiveSize(), EntryPlaces(entries));
        if (formatName == u"tsv"_s)
            text = tsvList(entries, problems);
        else if (formatName == u"json"_s)
            text = jsonList(index.archivePath, line.namesCodePage(), entries, problems);
        else
            text = longList(entries, problems);
    }
    // Both the load and the printing can fail. With an index that ends early and an output that
    // cannot be written, the unreadable archive wins.
    return worseStatus(index.status(), printOutput(text) ? ExitDone : ExitSomeFailed);
}
