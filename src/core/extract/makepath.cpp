#include "makepath.h"

#include "platform/paths.h"

#include <QDir>

using namespace Qt::StringLiterals;

std::optional<Failure> OutputFolders::open(const QString &outputFolder)
{
    m_outputFolder = outputFolder;
    m_levels.clear();
    Level root;
    std::error_code error = root.folder.open(fileSystemPath(outputFolder));
    if (!error)
        error = root.folder.stamp(root.stamp);
    if (error)
        return systemFailure(error, QDir::toNativeSeparators(outputFolder));
    enter(std::move(root));
    return std::nullopt;
}

void OutputFolders::enter(Level level)
{
    if (m_cleaned.insert({level.stamp.volume, level.stamp.file}).second)
        level.folder.removeStaleTemporaries();
    m_levels.push_back(std::move(level));
}

std::variant<OutputFolders::Innermost, Failure> OutputFolders::MakePath(const QStringList &folders,
                                                                        const OwnFiles &own)
{
    std::size_t kept = 1;
    while (kept < m_levels.size() && kept - 1 < std::size_t(folders.size())
           && m_levels[kept].name == folders[qsizetype(kept - 1)])
        ++kept;
    m_levels.resize(kept);

    for (qsizetype depth = qsizetype(kept) - 1; depth < folders.size(); ++depth) {
        const Level &parent = m_levels.back();
        const QString &name = folders[depth];
        if (const std::optional<QString> why = own.refusesFolder(parent.stamp, name)) {
            return Failure{OwnFileRefused, u"The folder \"%1\" is refused: %2."_s.arg(
                                                   shownPath(folders, depth + 1), *why)};
        }
        Level child{name, {}, {}};
        std::error_code error;
        switch (parent.folder.openChild(fileSystemPath(name), child.folder, error)) {
        case Folder::Child::IsLink:
            return Failure{LinkRefused,
                           u"\"%1\" is a link, which could lead out of the folder it is "
                           u"extracted to: it is not followed, and nothing was written."_s.arg(
                                   shownPath(folders, depth + 1))};
        case Folder::Child::Failed:
            return systemFailure(error, shownPath(folders, depth + 1));
        case Folder::Child::Opened:
            break;
        }
        if ((error = child.folder.stamp(child.stamp)))
            return systemFailure(error, shownPath(folders, depth + 1));
        enter(std::move(child));
    }
    return Innermost{m_levels.back().folder, m_levels.back().stamp};
}

QString OutputFolders::shownPath(const QStringList &folders, qsizetype depth,
                                 const QString &name) const
{
    QString path = m_outputFolder;
    for (qsizetype i = 0; i < depth; ++i)
        path += u'/' + folders[i];
    if (!name.isEmpty())
        path += u'/' + name;
    return QDir::toNativeSeparators(path);
}
