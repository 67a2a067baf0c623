#pragma once

#include "core/archive/archivemap.h"
#include "indexarchives.h"

#include <QStringList>

#include <vector>

// "Entry 1 from 168 to 300", the entry counted from 0 as the map counts it.
inline QString described(const ArchiveMap::Segment &segment)
{
    static const QString Kinds[] = {QStringLiteral("Index"), QStringLiteral("Entry"),
                                    QStringLiteral("Gap"), QStringLiteral("Overlap")};
    QString text = Kinds[int(segment.kind)];
    if (segment.entry >= 0)
        text += u' ' + QString::number(segment.entry);
    return text + QStringLiteral(" from %1 to %2").arg(segment.begin).arg(segment.end);
}

inline QStringList described(const std::vector<ArchiveMap::Segment> &segments)
{
    QStringList texts;
    for (const ArchiveMap::Segment &segment : segments)
        texts << described(segment);
    return texts;
}

// An archive of 400 bytes: its index to 168, entry 0 from 168 to 300, entry 1 from 295 to 350
// over its end, and nothing after.
inline ArchiveMap smallArchiveMap()
{
    return ArchiveMap(entryRecords({{"a", 0, 132, 0, 0, 168}, {"b", 0, 55, 0, 0, 295}}), 400);
}
