#pragma once

#include "arcwriter.h"
#include "core/preview/boundedentrydevice.h"
#include "core/preview/entrydevice.h"

#include <QString>

#include <memory>
#include <stop_token>

// The entry, all of entry, or size bytes of zeros after it, written as the one entry of an
// archive at archivePath and opened as a decoder reads it, with readLimit; none where it cannot
// be written or opened.
inline std::unique_ptr<BoundedEntryDevice> boundedEntry(const QString &archivePath,
                                                       const QByteArray &entry, qint32 size,
                                                       qint64 readLimit, std::stop_token stop)
{
    const bool written = size > 0 ? writeSparseArchive(archivePath, "entry", size, {{0, entry}})
                                  : ArcWriter().entry("entry", entry).writeTo(archivePath);
    if (!written)
        return nullptr;
    auto opened = EntryDevice::openEntry(archivePath, std::nullopt, QStringLiteral("88"),
                                         QString::number(size > 0 ? size : entry.size()));
    if (!std::holds_alternative<std::unique_ptr<EntryDevice>>(opened))
        return nullptr;
    return std::make_unique<BoundedEntryDevice>(
            std::move(std::get<std::unique_ptr<EntryDevice>>(opened)), readLimit,
            std::move(stop));
}
