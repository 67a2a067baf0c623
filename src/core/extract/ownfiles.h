#pragma once

#include "core/platform/filestamp.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The tool's own files, which no entry may replace: the executable and every library and
// plugin the process has loaded; the archive being read; and in the program folder the places
// the tool loads code or settings from when it next starts: the folders that Qt looks for
// plugins in, its qt.conf and qt6.conf, the QtProject folder there and in its data folder, the
// decoder helper it runs (veltrane-decoder), off Windows the lib folder, which the Linux
// folder's executables load their libraries from, and every executable file there (the
// programs that come with the tool), and on Windows every .exe, .dll and .drv.
//
// Each is known by the file it is, whatever name leads to it, and by its name as any file
// system may take it: names are compared by EntryName's key (without regard to case, and
// without the dots and spaces at their end, as a FAT stick takes "PLATFORMS." for
// "platforms"), on Windows by their short 8.3 names too, and folders by their paths compared
// so. Where a file system gives each spelling a file of its own (FAT through FUSE does), the
// name still tells. A plugin folder that exists is known by the folder it is, under any name.
class OwnFiles
{
public:
    // The archive is archiveStamp, found at archivePath.
    OwnFiles(const QString &programFolder, const QString &archivePath, const FileStamp &archiveStamp);

    // The key a path is compared by: the parts of its real path (links resolved, as far as it
    // exists), each by its key, joined by "/".
    static QString pathKey(const QString &path);

    // What of the tool's own a folder holds, found once, as the folder is opened: by its
    // identity and by the key of its path, its real one, links resolved.
    struct InFolder
    {
        bool program = false;          // the program folder
        bool programData = false;      // its "data" folder
        std::vector<QString> files;    // the keys of the names of loaded files in it
        std::vector<QString> archive;  // the keys of the names of the archive in it
    };
    InFolder inFolder(const FileStamp &folder, const QString &key) const;

    // Why no entry may go into the folder called child in the folder parent; none when one may.
    std::optional<QString> refusesFolder(const FileStamp &parentStamp, const InFolder &parent,
                                         const QString &child) const;

    // Why no entry may go into folder, opened by whatever name: none when one may.
    std::optional<QString> refusesOpenedFolder(const FileStamp &folder) const;

    // Whether the file called name in folder, which would replace former, is the archive.
    bool isArchive(const InFolder &folder, const QString &name,
                   const std::optional<FileStamp> &former) const;

    // Why no entry may be written as the file called name in folder, which would replace
    // former; none when one may.
    std::optional<QString> refusesFile(const InFolder &folder, const QString &name,
                                       const std::optional<FileStamp> &former) const;

private:
    // A folder that holds own files, with their names.
    struct NamedFolder
    {
        QStringList paths;  // as given
        std::optional<FileStamp> stamp;
        QString key;
        InFolder holds;
    };
    NamedFolder &namedFolder(const QString &folderPath);
    void addNames(const QString &filePath, bool archive);
    bool isProgramDataFolder(const FileStamp &folder) const;
#ifndef Q_OS_WIN
    // Looked up when asked, seldom: most entries replace no file in the program folder.
    bool isExecutableInProgramFolder(const QString &name) const;
#endif

    QString m_programFolderPath;
    std::optional<FileStamp> m_programFolder;
    FileStamp m_archive;
    std::vector<QString> m_loadedPaths;
    std::vector<FileStamp> m_pluginFolders;  // those of the program folder that exist
    std::vector<NamedFolder> m_named;
#ifndef Q_OS_WIN
    std::optional<FileStamp> m_libraryFolder;  // when it exists
#endif
    // Read when first needed: most entries replace no file at all.
    mutable std::optional<std::vector<FileStamp>> m_loaded;
};
