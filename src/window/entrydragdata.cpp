#include "window/entrydragdata.h"

#include "core/extract/entryname.h"
#include "core/extract/extractionjob.h"
#include "window/extractionprogress.h"

#include <QDir>
#include <QEventLoop>
#include <QSet>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString UriList = u"text/uri-list"_s;

} // namespace

EntryDragData::EntryDragData(ExtractionPlaces places, std::vector<EntryTexts> entries,
                             DragExtraction extraction)
    : m_places(std::move(places))
    , m_entries(std::move(entries))
    , m_extraction(std::move(extraction))
{
}

EntryDragData::~EntryDragData() = default;

QStringList EntryDragData::formats() const
{
    return {UriList};
}

QVariant EntryDragData::retrieveData(const QString &mimeType, QMetaType) const
{
    if (mimeType != UriList)
        return QVariant();
    if (!m_files && !m_job)
        startExtraction();
    if (!m_files) {
        // The target waits for its answer meanwhile. Another request that comes in this loop
        // waits in a loop of its own for the same copy.
        QEventLoop loop;
        connect(m_job.get(), &ExtractionJob::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!m_files) {
        // Only the application's end quits the loop before the copy has ended: nothing is
        // dropped, and nothing goes on writing.
        m_progress.reset();
        m_job.reset();
        m_files = QVariantList();
    }
    return *m_files;
}

void EntryDragData::startExtraction() const
{
    m_progress = m_entries.size() == 1
            ? ExtractionProgress::forEntry(m_extraction.window, m_entries.front().fileNameText,
                                           m_extraction.progressDelay)
            : ExtractionProgress::forEntries(m_extraction.window, int(m_entries.size()),
                                             m_extraction.progressDelay);
    m_job = std::make_unique<ExtractionJob>(m_places, m_entries, m_extraction.watchCopy);
    connect(m_job.get(), &ExtractionJob::progressed, this,
            [this](int entry, const QString &name, qint64 copied, qint64 size) {
                m_progress->update(entry, name, copied, size);
            });
    m_progress->onCancel(this, [this] { m_job->cancel(); });
    // Connected before any waiting loop's quit: the files are set when the loops end.
    connect(m_job.get(), &ExtractionJob::finished, this,
            [this](const ExtractionResult &result) { finishExtraction(result); });
    m_job->start();
}

void EntryDragData::finishExtraction(const ExtractionResult &result) const
{
    m_progress.reset();
    // Goes once this signal is delivered: the job is emitting it.
    m_job.release()->deleteLater();
    m_files = writtenFiles(result);
    if (m_extraction.extracted)
        m_extraction.extracted(result);
}

QVariantList EntryDragData::writtenFiles(const ExtractionResult &result) const
{
    QVariantList files;
    if (result.cancelled || result.setupFailure)
        return files;
    const QDir folder(m_places.outputFolder);
    QSet<QString> listed;
    for (const EntryName &written : result.written) {
        // Spelt as the extraction spelt them: names of one key make one file or folder.
        const QString &outermost = written.parts().front();
        const QString key = EntryName::partKey(outermost);
        if (listed.contains(key))
            continue;
        listed.insert(key);
        files.append(QUrl::fromLocalFile(folder.filePath(outermost)));
    }
    return files;
}
