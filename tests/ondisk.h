#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include "core/platform/filestamp.h"

#include <cstdint>

// What a test finds on disk afterwards.

// Every file and folder below root, as sorted relative paths with "/"; folders end in "/",
// links (never followed) in "@".
inline QStringList dirListing(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString mark = info.isSymLink() ? QStringLiteral("@")
                : info.isDir()                ? QStringLiteral("/")
                                              : QString();
        entries << base.relativeFilePath(info.filePath()) + mark;
    }
    entries.sort();
    return entries;
}

// The bytes of the file at path, or "<missing>" when it cannot be read.
inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

// Sets the time of the last change of the bytes of the file at path to modified, in the unit of
// FileStamp::modified, as "touch -r" puts a time back; false when it cannot.
bool setModified(const QString &path, std::int64_t modified);

// Fills in stamp with the file at path as it is now, once a change made from now on would give
// it a later change time: where the system keeps that time coarsely, a rewrite at once could
// keep it. false when that does not come within 10 seconds.
bool waitForChangeTimeToPass(const QString &path, FileStamp &stamp);
