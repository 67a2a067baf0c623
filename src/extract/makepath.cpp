#include "makepath.h"

#include "platform/paths.h"

#include <filesystem>

QStringList pathParts(const QString &path)
{
    QStringList parts;
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == u'\\' || path[i] == u'/') {
            parts << path.sliced(start, i - start);
            start = i + 1;
        }
    }
    parts << path.sliced(start);
    return parts;
}

std::optional<Failure> MakePath(const QString &path)
{
    QString copy = path;
    if (copy.endsWith(u'\\') || copy.endsWith(u'/'))
        copy.chop(1);
    const QStringList parts = pathParts(copy);

    // Where the file's own folder exists, so does every prefix of it: the walk would create
    // nothing. "Extract all" of thousands of entries into a few folders mostly ends here.
    if (parts.size() > 1) {
        std::error_code error;
        const QString folder = QStringList(parts.begin(), parts.end() - 1).join(u'\\') + u'\\';
        if (std::filesystem::is_directory(backslashFileSystemPath(folder), error))
            return std::nullopt;
    }

    QString prefix;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        prefix += parts[i] + u'\\';
        const std::filesystem::path directory = backslashFileSystemPath(prefix);
        std::error_code error;
        if (std::filesystem::is_directory(directory, error))
            continue;
        std::filesystem::create_directory(directory, error);
        if (error)
            return systemFailure(error);
    }
    return std::nullopt;
}
