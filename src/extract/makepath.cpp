#include "makepath.h"

#include "platform/paths.h"

#include <QRegularExpression>

#include <filesystem>

QStringList pathParts(const QString &path)
{
    static const QRegularExpression Separator(QStringLiteral("[\\\\/]"));
    return path.split(Separator);
}

std::optional<Failure> MakePath(const QString &path)
{
    QString copy = path;
    if (copy.endsWith(u'\\') || copy.endsWith(u'/'))
        copy.chop(1);
    const QStringList parts = pathParts(copy);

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
