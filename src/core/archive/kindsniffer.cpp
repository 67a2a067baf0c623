#include "core/archive/kindsniffer.h"

#include "core/archive/listedarchive.h"
#include "core/platform/inputfile.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace {

// How often the parts are reported.
constexpr auto ReportEvery = std::chrono::milliseconds(200);

} // namespace

KindSniffer::KindSniffer(EntryRecords entries, QString archivePath, std::optional<FileStamp> listed,
                         qint64 archiveSize)
    : m_entries(std::move(entries))
    , m_archivePath(std::move(archivePath))
    , m_listed(listed)
    , m_archiveSize(archiveSize)
{
    m_thread = std::jthread([this](std::stop_token stop) { sniff(stop); });
}

KindSniffer::~KindSniffer()
{
    // The reading uses this object's members: it ends before they go. What it posted and is
    // not yet delivered goes with the object.
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
}

void KindSniffer::report(Found &kinds, bool done)
{
    QMetaObject::invokeMethod(
            this, [this, kinds = std::move(kinds), done] { emit found(kinds, done); },
            Qt::QueuedConnection);
    kinds = {};
}

void KindSniffer::sniff(const std::stop_token &stop)
{
    struct Range
    {
        qint64 offset;
        qint64 size;
        int entry;
    };
    Found kinds;
    std::vector<Range> unnamed;
    for (int entry = 0; entry < m_entries.count() && !stop.stop_requested(); ++entry) {
        if (const std::optional<EntryKind> kind = kindOfName(m_entries.rowText(entry))) {
            kinds.emplace_back(entry, *kind);
            continue;
        }
        const ArcIndex::Record record = m_entries.record(entry);
        if (record.offset >= 0 && record.size > 0 && record.offset < m_archiveSize)
            unnamed.push_back({record.offset, std::min<qint64>(record.size, SniffedBytes), entry});
        else
            kinds.emplace_back(entry, EntryKind::Unknown);
    }
    report(kinds, unnamed.empty());
    if (unnamed.empty())
        return;

    std::sort(unnamed.begin(), unnamed.end(),
              [](const Range &a, const Range &b) { return a.offset < b.offset; });
    InputFile archive;
    FileStamp stamp;
    const bool readable = !openListedArchive(m_archivePath, m_listed, archive, stamp);
    auto reported = std::chrono::steady_clock::now();
    std::array<char, SniffedBytes> bytes;
    for (const Range &range : unnamed) {
        if (stop.stop_requested())
            return;
        std::size_t count = 0;
        const bool read = readable
                && !archive.readAt(range.offset, std::span(bytes.data(), std::size_t(range.size)), count);
        kinds.emplace_back(range.entry, read ? kindOfBytes(QByteArrayView(bytes.data(), qsizetype(count)))
                                             : EntryKind::Unknown);
        if (std::chrono::steady_clock::now() - reported >= ReportEvery) {
            report(kinds, false);
            reported = std::chrono::steady_clock::now();
        }
    }
    report(kinds, true);
}
