#pragma once

#include "core/archive/entrykind.h"
#include "core/archive/entryrecords.h"
#include "core/platform/filestamp.h"

#include <QObject>
#include <QString>

#include <optional>
#include <thread>
#include <utility>
#include <vector>

// Finds the kinds of a load's entries on a thread of its own, as soon as it is made: first
// from their names (kindOfName), then, for those whose names say nothing, from at most
// SniffedBytes of each (kindOfBytes), read in the order of their offsets from the archive as
// it was listed. An entry that covers no bytes of the archive, or whose bytes cannot be read
// (the archive gone or changed), is Unknown. What it finds is reported in parts, a few times
// a second, on the thread it was made on, from that thread's event loop; none once it is
// destroyed, which stops the reading and waits for it.
class KindSniffer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KindSniffer)

public:
    using Found = std::vector<std::pair<int, EntryKind>>;  // entries and their kinds

    // For entries read from archivePath as listed (no stamp: as it is), archiveSize bytes long.
    KindSniffer(EntryRecords entries, QString archivePath, std::optional<FileStamp> listed,
                qint64 archiveSize);
    ~KindSniffer() override;

signals:
    // Every entry is found once; the last part comes with done.
    void found(const KindSniffer::Found &kinds, bool done);

private:
    void sniff(const std::stop_token &stop);
    void report(Found &kinds, bool done);

    const EntryRecords m_entries;
    const QString m_archivePath;
    const std::optional<FileStamp> m_listed;
    const qint64 m_archiveSize;
    std::jthread m_thread;
};
