/*
 * Splits a path at its separators and creates the folders leading to its last part, outermost
 * first, because each needs its parent.
 */
#include "makepath.h"

#include "platform/file.h"
#include "platform/paths.h"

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

    QString prefix;
    // Stops before the last part: "a\b\c.bin" creates "a\" and "a\b\", while "c.bin" alone creates
    // nothing.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        prefix += parts[i] + u'\\';
        if (const std::error_code error = createFolder(backslashFileSystemPath(prefix)))
            return systemFailure(error);
    }
    return std::nullopt;
}
