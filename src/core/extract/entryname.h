#pragma once

#include "core/failure.h"

#include <QStringList>

#include <variant>

// An entry's name as extraction takes it: the one answer to "which file does this name make?",
// for writing, for grouping the entries of a list, for the index window's problems, for
// dragging and for the tool's own files. Nothing else splits a "Filename:" text.
//
// - Its parts: the "Filename:" text split at "\" and "/" (which Windows takes alike), empty
//   and "." parts left out, as they name the folder they stand in. The last part is the
//   file's own name, those before it the folders it lies in, outermost first.
// - The path it makes below the folder it is extracted to: the parts joined by "/".
// - The comparison key: each part case-folded and without the dots and spaces at its end,
//   which Windows and FAT drop, joined by "/". Names of one key make one file on such a file
//   system, and extraction takes them as one file on every system.
// - What it refuses, before anything is made: a control character anywhere (a NUL would end the
//   name the system sees); a ".." part, which would lead out of that folder; a name whose last
//   part names a folder; a part that the file system would receive as another text; on Windows,
//   a part that Windows would not take as it is (see windowsNameProblem).
class EntryName
{
public:
    // The name that fileNameText gives, or why it is refused (NameRefused, naming the text).
    static std::variant<EntryName, Failure> parse(const QString &fileNameText);

    // The comparison key of one part: case-folded, without the dots and spaces at its end.
    static QString partKey(const QString &part);
    static QString partKey(QStringView part) { return partKey(part.toString()); }

    // Never empty.
    const QStringList &parts() const { return m_parts; }
    QStringList folders() const { return m_parts.first(m_parts.size() - 1); }
    const QString &file() const { return m_parts.back(); }

    QString path() const { return m_parts.join(u'/'); }
    QString key() const;

private:
    friend class EntryTree;  // spells a name's parts as the list first spelt them
    explicit EntryName(QStringList parts)
        : m_parts(std::move(parts))
    {
    }

    QStringList m_parts;
};

// Why Windows would not take part as the name of a file or folder, or would take it as
// another; empty when it takes it as it is: a device name (CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9, CONIN$, CONOUT$), also with an extension, in any case, where the bytes would go
// to the device; a drive ("C:") at its start, which reads as a path to another drive; any other
// ":", which names a stream inside a file; a trailing dot or space, which Windows drops; the
// characters < > " | ? *, which it refuses.
QString windowsNameProblem(const QString &part);
