#pragma once

#include <QDir>
#include <QDirIterator>
#include <QStringList>

// Every file and folder below root, as sorted relative paths with "/"; folders end in "/".
inline QStringList dirListing(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        entries << base.relativeFilePath(info.filePath()) + (info.isDir() ? QStringLiteral("/") : QString());
    }
    entries.sort();
    return entries;
}
