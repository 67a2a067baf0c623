#pragma once

#include "core/extract/extractentries.h"

#include <QMimeData>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ExtractionJob;
class ExtractionProgress;
class QWidget;

// How the extraction of a drag shows, and whom it tells how it ended.
struct DragExtraction
{
    // The window over which the progress dialog shows once the copy has run for progressDelay.
    QWidget *window = nullptr;
    std::chrono::milliseconds progressDelay{500};
    // Tests watch or hold up the copy here, on its thread; none in the tool.
    CopySink *watchCopy = nullptr;
    // Told once how the extraction ended, before the drop target receives the files.
    std::function<void(const ExtractionResult &)> extracted{};
};

// The data of a drag of entries out of the tool: the files and folders they become in the
// drag's own folder (places.outputFolder), as a list of local files (text/uri-list, which Qt
// hands Explorer as CF_HDROP): each written entry's outermost folder, or its file where it has
// none, once.
//
// The entries are extracted, through ExtractionJob and by every rule of Extractor, when a drop
// target first asks for the list, and the list is given only once they are written. Asking
// which formats the data has makes nothing. A target that asks while the drag passes over it
// gets the files then: GTK 4's file managers keep that answer for the drop, and Qt on Windows
// reads the list whenever a target asks whether the data holds files. Asked again, while the
// copy runs or after it, the data gives the same list and extracts nothing more. An entry that
// fails is left out; a cancelled copy gives no files.
class EntryDragData final : public QMimeData
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryDragData)

public:
    EntryDragData(ExtractionPlaces places, std::vector<EntryTexts> entries,
                  DragExtraction extraction);
    // A copy still running is cancelled and waited for.
    ~EntryDragData() override;

    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    // retrieveData() is const: the files are made, and the members below set, on first asking.
    void startExtraction() const;
    void finishExtraction(const ExtractionResult &result) const;
    QVariantList writtenFiles(const ExtractionResult &result) const;

    const ExtractionPlaces m_places;
    const std::vector<EntryTexts> m_entries;
    const DragExtraction m_extraction;

    mutable std::optional<QVariantList> m_files;  // once the copy has ended
    // While the copy runs. The job comes last: it is the first to go, and stops its copy.
    mutable std::unique_ptr<ExtractionProgress> m_progress;
    mutable std::unique_ptr<ExtractionJob> m_job;
};
