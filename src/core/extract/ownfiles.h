#pragma once

#include "core/platform/filestamp.h"

#include <QString>

#include <optional>
#include <vector>

// The tool's own files, which no entry may replace: the executable and every library and
// plugin the process has loaded, known by the files they are, whatever name leads to them; and
// in the program folder the places the tool loads code or settings from when it next starts:
// the folders that Qt looks for plugins in, its qt.conf and qt6.conf, the QtProject folder
// there and in its data folder, the decoder helper it runs (veltrane-decoder), off Windows the
// lib folder, which the Linux folder's executables load their libraries from, and every
// executable file there (the programs that come with the tool), and on Windows every .exe,
// .dll and .drv. Those names are
// compared without regard to case, and without the dots and spaces at their end, on every
// system: a program folder on a FAT stick takes "PLATFORMS." for "platforms". A plugin folder
// that exists is known by the folder it is, under any name.
class OwnFiles
{
public:
    explicit OwnFiles(const QString &programFolder);

    // Why no entry may go into the folder called child in the folder parent; none when one may.
    std::optional<QString> refusesFolder(const FileStamp &parent, const QString &child) const;

    // Why no entry may go into folder, opened by whatever name: none when one may.
    std::optional<QString> refusesOpenedFolder(const FileStamp &folder) const;

    // Why no entry may be written as the file called name in folder, which would replace
    // former; none when one may.
    std::optional<QString> refusesFile(const FileStamp &folder, const QString &name,
                                       const std::optional<FileStamp> &former) const;

private:
    bool isProgramFolder(const FileStamp &folder) const;
    bool isProgramDataFolder(const FileStamp &folder) const;
#ifndef Q_OS_WIN
    // Looked up when asked, seldom: most entries replace no file in the program folder.
    bool isExecutableInProgramFolder(const QString &name) const;
#endif

    QString m_programFolderPath;
    std::optional<FileStamp> m_programFolder;
    std::vector<FileStamp> m_pluginFolders;  // those of the program folder that exist
#ifndef Q_OS_WIN
    std::optional<FileStamp> m_libraryFolder;  // when it exists
#endif
    // Read when first needed: most entries replace no file at all.
    mutable std::optional<std::vector<FileStamp>> m_loaded;
};
