#pragma once

#include "core/failure.h"

#include <QStringList>

#include <variant>

// Where an entry's file goes below the folder it is extracted to: its folders, outermost
// first, and the file's own name.
struct EntryPath
{
    QStringList folders;
    QString file;
};

// The folders and the file that an entry's "Filename:" text names below the folder it is
// extracted to. The parts lie between separators, "\" or "/"
// (which Windows takes alike); empty and "." parts name the folder they stand in and are left
// out. Refused before anything is made: a control character anywhere (a NUL would end the name
// the system sees); a ".." part, which would lead out of that folder; a name whose last part
// names a folder; a part that the file system would receive as another text; on Windows, a part
// that Windows would not take as it is (see windowsNameProblem).
std::variant<EntryPath, Failure> entryPath(const QString &fileNameText);

// Why Windows would not take part as the name of a file or folder, or would take it as
// another; empty when it takes it as it is: a device name (CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9, CONIN$, CONOUT$), also with an extension, in any case, where the bytes would go
// to the device; a drive ("C:") at its start, which reads as a path to another drive; any other
// ":", which names a stream inside a file; a trailing dot or space, which Windows drops; the
// characters < > " | ? *, which it refuses.
QString windowsNameProblem(const QString &part);
