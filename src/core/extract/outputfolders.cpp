/*
 * Walks from the output folder down to the folder an entry's file goes into, opening each folder
 * from its parent's handle rather than by path. open() sets up the root, which enter() starts from
 * unless a deeper folder of the path is already in m_opened. A new folder is stored there only
 * after passing the link, mount point and own-file checks, so a folder found there needs no second
 * check. The remaining functions build the paths that messages show.
 */
#include "core/extract/outputfolders.h"

#include "core/platform/paths.h"
#include "core/platform/systemerror.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Few enough open at once to stay far below the system's limit of open files.
constexpr std::size_t MostOpened = 256;

} // namespace

std::optional<Failure> OutputFolders::open(const QString &outputFolder, const OwnFiles &own,
                                           const QString &shownAs)
{
    m_outputFolder = outputFolder;
    m_shownAs = shownAs;
    // Only the pointer is kept, so own must outlive every later enter().
    m_own = &own;
    m_opened.clear();
    std::error_code error = m_root.folder.open(fileSystemPath(outputFolder));
    if (!error)
        error = m_root.folder.stamp(m_root.stamp);
    if (error) {
        return systemFailure(error, FailedOn::Folder,
                             QDir::toNativeSeparators(shownAs.isEmpty() ? outputFolder : shownAs));
    }
    m_root.key = OwnFiles::pathKey(outputFolder);
    m_root.own = own.inFolder(m_root.stamp, m_root.key);
    return std::nullopt;
}

std::variant<OutputFolders::Innermost, Failure> OutputFolders::enter(const EntryName &name)
{
    const QStringList &parts = name.parts();
    const qsizetype folderCount = parts.size() - 1;
    // The first depth parts, looked up without a copy of them.
    const auto opened = [&](qsizetype depth) {
        return m_opened.find(std::span<const QString>(parts.constData(), std::size_t(depth)));
    };
    if (folderCount == 0)
        return Innermost{m_root.folder, m_root.stamp, m_root.own};
    if (const auto known = opened(folderCount); known != m_opened.end())
        return Innermost{known->second.folder, known->second.stamp, known->second.own};
    // Cleared before the walk, never during it, as parent points into the map. The count takes
    // every folder of the path as new: with 250 open, a path of 6 still fits, one of 7 clears.
    // References handed out by an earlier enter() end here.
    if (m_opened.size() + std::size_t(folderCount) > MostOpened)
        m_opened.clear();
    const QStringList folders = name.folders();

    // From the innermost folder of the path that is open already.
    const Opened *parent = &m_root;
    // The full depth was looked up above, so the search starts one short of it. For a, b, c with
    // only a open, depth 2 misses and depth 1 hits; the walk then goes on with folders[1], which
    // is b.
    qsizetype depth = folders.size() - 1;
    for (; depth > 0; --depth) {
        if (const auto known = opened(depth); known != m_opened.end()) {
            parent = &known->second;
            break;
        }
    }
    for (; depth < folders.size(); ++depth) {
        const QString &name = folders[depth];
        const auto shown = [&] { return shownPath(folders, depth + 1); };
        // Asked by name before openChild(), so that a refused folder is not even made.
        if (const std::optional<QString> why = m_own->refusesFolder(parent->stamp, parent->own, name))
            return Failure{OwnFileRefused, u"The folder \"%1\" is refused: %2."_s.arg(shown(), *why)};
        Opened child;
        std::error_code error;
        switch (parent->folder.openChild(fileSystemName(name), child.folder, error)) {
        case Folder::Child::IsLink:
            return Failure{LinkRefused,
                           u"\"%1\" is a link, which could lead out of the folder it is "
                           u"extracted to: it is not followed, and nothing was written."_s.arg(shown())};
        case Folder::Child::IsMountPoint:
            return Failure{LinkRefused,
                           u"\"%1\" is a mount point, where another file system or folder is "
                           u"mounted into the folder it is extracted to: it is not entered, and "
                           u"nothing was written."_s.arg(shown())};
        case Folder::Child::Failed:
            return systemFailure(error, FailedOn::Folder, shown());
        case Folder::Child::Opened:
            break;
        }
        if ((error = child.folder.stamp(child.stamp)))
            return systemFailure(error, FailedOn::Folder, shown());
        // Asked again by the stamp of what was really opened, since the name alone does not tell
        // which folder it leads to.
        if (const std::optional<QString> why = m_own->refusesOpenedFolder(child.stamp))
            return Failure{OwnFileRefused, u"The folder \"%1\" is refused: %2."_s.arg(shown(), *why)};
        child.key = parent->key + u'/' + EntryName::partKey(name);
        child.own = m_own->inFolder(child.stamp, child.key);
        // The address stays good while further folders are added, because a std::map does not move
        // its elements. If a later part fails, this folder stays open for other entries.
        parent = &m_opened.insert_or_assign(folders.first(depth + 1), std::move(child)).first->second;
    }
    return Innermost{parent->folder, parent->stamp, parent->own};
}

QString OutputFolders::shownPath(const QStringList &parts, qsizetype depth) const
{
    const QStringList names = parts.first(depth);
    return m_shownAs.isEmpty() ? shownPathBelow(m_outputFolder, names)
                               : u'\\' + names.join(u'\\');
}

QString shownPathBelow(const QString &folder, const QStringList &names)
{
    // Brought to "/" first, so that one test finds a separator at the end: "C:\" and "data" give
    // "C:\data", not a doubled separator.
    QString shown = QDir::fromNativeSeparators(folder);
    for (const QString &name : names) {
        // A drive's or the file system's root ends with its separator already.
        if (!shown.endsWith(u'/'))
            shown += u'/';
        shown += name;
    }
    return QDir::toNativeSeparators(shown);
}
