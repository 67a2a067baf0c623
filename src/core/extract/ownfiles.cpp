#include "core/extract/ownfiles.h"

#include "core/extract/entryname.h"
#include "core/platform/folder.h"
#include "core/platform/loadedfiles.h"
#include "core/platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The folders, one for each kind of plugin, that Qt 6 searches in every library path, the
// program folder among them.
const QStringList &pluginFolders()
{
    static const QStringList folders = {
            u"accessible"_s, u"accessiblebridge"_s, u"assetimporters"_s, u"audio"_s,
            u"canbus"_s, u"designer"_s, u"egldeviceintegrations"_s, u"generic"_s,
            u"geometryloaders"_s, u"geoservices"_s, u"iconengines"_s, u"imageformats"_s,
            u"multimedia"_s, u"networkinformation"_s, u"platforminputcontexts"_s,
            u"platforms"_s, u"platformthemes"_s, u"position"_s, u"printsupport"_s,
            u"qmltooling"_s, u"renderers"_s, u"renderplugins"_s, u"sceneparsers"_s,
            u"scxmldatamodel"_s, u"sensors"_s, u"sqldrivers"_s, u"styles"_s,
            u"texttospeech"_s, u"tls"_s, u"virtualkeyboard"_s, u"wayland-decoration-client"_s,
            u"wayland-graphics-integration-client"_s, u"wayland-graphics-integration-server"_s,
            u"wayland-inputdevice-integration"_s, u"wayland-shell-integration"_s,
            u"webview"_s, u"xcbglintegrations"_s,
    };
    return folders;
}

// The name as a file system that ignores case, and drops dots and spaces at the end of a name,
// takes it.
bool isOwnName(const QString &name, QStringView own)
{
    return EntryName::partKey(name) == EntryName::partKey(own);
}

bool isPluginFolder(const QString &name)
{
    return std::any_of(pluginFolders().cbegin(), pluginFolders().cend(),
                       [&](const QString &folder) { return isOwnName(name, folder); });
}

bool holdsKey(const std::vector<QString> &keys, const QString &name)
{
    return !keys.empty() && std::find(keys.cbegin(), keys.cend(), EntryName::partKey(name)) != keys.cend();
}

// The path where the file or folder at path really is, links resolved, as far as it exists.
QString realPath(const QString &path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

#ifndef Q_OS_WIN
// Where the executables of the Linux folder load their libraries from, their RPATH: the
// system's loader looks there first for every library, those the system provides too.
const QString LibraryFolder = u"lib"_s;
#endif

} // namespace

OwnFiles::OwnFiles(const QString &programFolder, const QString &archivePath,
                   const FileStamp &archiveStamp)
    : m_programFolderPath(programFolder)
    , m_archive(archiveStamp)
    , m_loadedPaths(loadedFiles())
{
    Folder folder;
    FileStamp stamp;
    if (!folder.open(fileSystemPath(programFolder)) && !folder.stamp(stamp)) {
        m_programFolder = stamp;
        for (const QString &name : pluginFolders()) {
            std::optional<Folder::Entry> plugins;
            if (!folder.lookUp(fileSystemName(name), plugins) && plugins
                && plugins->kind == Folder::Entry::Kind::Folder)
                m_pluginFolders.push_back(plugins->stamp);
        }
#ifndef Q_OS_WIN
        std::optional<Folder::Entry> libraries;
        if (!folder.lookUp(fileSystemName(LibraryFolder), libraries) && libraries
            && libraries->kind == Folder::Entry::Kind::Folder)
            m_libraryFolder = libraries->stamp;
#endif
    }
    namedFolder(programFolder).holds.program = true;
    // Known by its name also before the walk makes it.
    const QString data = QDir(programFolder).filePath(u"data"_s);
    NamedFolder &dataFolder = namedFolder(data);
    dataFolder.key = pathKey(programFolder) + u"/data"_s;
    dataFolder.holds.programData = true;
    for (const QString &loaded : m_loadedPaths)
        addNames(loaded, false);
    if (!archivePath.isEmpty())
        addNames(archivePath, true);
}

QString OwnFiles::pathKey(const QString &path)
{
    QStringList keys;
    for (const QString &part : realPath(path).split(u'/'))
        keys << EntryName::partKey(part);
    return keys.join(u'/');
}

OwnFiles::NamedFolder &OwnFiles::namedFolder(const QString &folderPath)
{
    // Most loaded libraries lie in a few folders: each path is resolved once.
    const auto given = std::find_if(m_named.begin(), m_named.end(), [&](const NamedFolder &named) {
        return named.paths.contains(folderPath);
    });
    if (given != m_named.end())
        return *given;
    const QString key = pathKey(folderPath);
    const auto known = std::find_if(m_named.begin(), m_named.end(),
                                    [&](const NamedFolder &named) { return named.key == key; });
    if (known != m_named.end()) {
        known->paths << folderPath;
        return *known;
    }
    return m_named.emplace_back(NamedFolder{{folderPath}, stampAt(realPath(folderPath)), key, {}});
}

void OwnFiles::addNames(const QString &filePath, bool archive)
{
    const QFileInfo file(filePath);
    InFolder &holds = namedFolder(file.absolutePath()).holds;
    std::vector<QString> &names = archive ? holds.archive : holds.files;
    names.push_back(EntryName::partKey(file.fileName()));
    if (const QString shortName = shortFileName(filePath); !shortName.isEmpty())
        names.push_back(EntryName::partKey(shortName));
}

OwnFiles::InFolder OwnFiles::inFolder(const FileStamp &folder, const QString &key) const
{
    InFolder in;
    for (const NamedFolder &named : m_named) {
        if (named.key != key && !(named.stamp && named.stamp->isSameFile(folder)))
            continue;
        in.program = in.program || named.holds.program;
        in.programData = in.programData || named.holds.programData;
        in.files.insert(in.files.end(), named.holds.files.cbegin(), named.holds.files.cend());
        in.archive.insert(in.archive.end(), named.holds.archive.cbegin(), named.holds.archive.cend());
    }
    in.program = in.program || (m_programFolder && m_programFolder->isSameFile(folder));
    return in;
}

bool OwnFiles::isProgramDataFolder(const FileStamp &folder) const
{
    // Looked up when asked, seldom: the walk may just have made it.
    Folder program;
    std::optional<Folder::Entry> data;
    return m_programFolder && !program.open(fileSystemPath(m_programFolderPath))
            && !program.lookUp(fileSystemName(u"data"_s), data) && data
            && data->stamp.isSameFile(folder);
}

#ifndef Q_OS_WIN
bool OwnFiles::isExecutableInProgramFolder(const QString &name) const
{
    Folder program;
    std::optional<Folder::Entry> file;
    return !program.open(fileSystemPath(m_programFolderPath))
            && !program.lookUp(fileSystemName(name), file) && file && file->executable;
}
#endif

std::optional<QString> OwnFiles::refusesFolder(const FileStamp &parentStamp, const InFolder &parent,
                                               const QString &child) const
{
    if (parent.program && isPluginFolder(child))
        return u"the tool loads plugins from \"%1\" in its own folder"_s.arg(child);
#ifndef Q_OS_WIN
    if (parent.program && isOwnName(child, LibraryFolder))
        return u"the tool loads its libraries from \"%1\" in its own folder"_s.arg(child);
#endif
    // Qt on Windows reads settings, its logging rules among them, from QtProject in the folders
    // it takes for configuration: the program folder and its "data" folder.
    if (isOwnName(child, u"QtProject")
        && (parent.program || parent.programData || isProgramDataFolder(parentStamp)))
        return u"Qt reads its settings from \"%1\" there"_s.arg(child);
    return std::nullopt;
}

std::optional<QString> OwnFiles::refusesOpenedFolder(const FileStamp &folder) const
{
    if (std::any_of(m_pluginFolders.cbegin(), m_pluginFolders.cend(),
                    [&](const FileStamp &plugins) { return plugins.isSameFile(folder); }))
        return u"it is a folder the tool loads plugins from"_s;
#ifndef Q_OS_WIN
    if (m_libraryFolder && m_libraryFolder->isSameFile(folder))
        return u"it is the folder the tool loads its libraries from"_s;
#endif
    return std::nullopt;
}

bool OwnFiles::isArchive(const InFolder &folder, const QString &name,
                         const std::optional<FileStamp> &former) const
{
    return (former && former->isSameFile(m_archive)) || holdsKey(folder.archive, name);
}

std::optional<QString> OwnFiles::refusesFile(const InFolder &folder, const QString &name,
                                             const std::optional<FileStamp> &former) const
{
    if (former) {
        if (!m_loaded) {
            m_loaded.emplace();
            for (const QString &loaded : m_loadedPaths) {
                if (const std::optional<FileStamp> stamp = stampAt(loaded))
                    m_loaded->push_back(*stamp);
            }
        }
        if (std::any_of(m_loaded->cbegin(), m_loaded->cend(),
                        [&](const FileStamp &own) { return own.isSameFile(*former); }))
            return u"it would replace one of the tool's own files"_s;
    }
    if (holdsKey(folder.files, name))
        return u"it would replace one of the tool's own files"_s;
    if (!folder.program)
        return std::nullopt;
    for (const QStringView settings : {u"qt.conf", u"qt6.conf"}) {
        if (isOwnName(name, settings)) {
            return u"\"%1\" in the tool's own folder would tell it where to load plugins from"_s
                    .arg(settings);
        }
    }
    // The previews start it from there; on Windows it is one of the programs below.
    if (isOwnName(name, u"veltrane-decoder"))
        return u"the tool runs \"%1\" from its own folder to decode images"_s.arg(name);
#ifdef Q_OS_WIN
    // The program folder is the first place Windows looks for the libraries a program needs,
    // printer drivers (winspool.drv) among them.
    for (const QStringView extension : {u".exe", u".dll", u".drv"}) {
        if (name.endsWith(extension, Qt::CaseInsensitive))
            return u"the tool writes no file that Windows could load as code (.exe, .dll, "
                   u".drv) into its own folder"_s;
    }
#else
    // The programs that come with the tool beside it (install-desktop, ...), which the user
    // runs; an entry's file is never made executable.
    if (former && isExecutableInProgramFolder(name))
        return u"it is a program in the tool's own folder, which no entry replaces"_s;
#endif
    return std::nullopt;
}
