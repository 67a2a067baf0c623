#include "window/entrydragger.h"

#include "core/extract/extractionreport.h"
#include "core/platform/paths.h"
#include "window/entrydragdata.h"
#include "window/messagebox.h"

#include <QDir>
#include <QDrag>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

#include <filesystem>

using namespace Qt::StringLiterals;

EntryDragger::EntryDragger(QWidget *window, MessageBox &messageBox,
                           std::chrono::milliseconds progressDelay, CopySink *watchCopy)
    : m_window(window)
    , m_messageBox(messageBox)
    , m_progressDelay(progressDelay)
    , m_watchCopy(watchCopy)
{
}

EntryDragger::~EntryDragger() = default;

void EntryDragger::drag(QWidget *source, const QPixmap &picture, const ExtractionPlaces &places,
                        std::vector<EntryTexts> entries)
{
    if (entries.empty())
        return;
    const std::optional<QString> folder = newDragFolder();
    if (!folder)
        return;
    ExtractionPlaces dragPlaces = places;
    dragPlaces.outputFolder = *folder;
    // The folder is the tool's own, no place the user knows: messages name the system's
    // temporary folder, and the entries by their names.
    dragPlaces.shownOutputFolder = QDir::toNativeSeparators(QDir::tempPath());
    // The message waits until the drop target has its answer, which it may ask for in the
    // middle of the drag.
    auto report = [window = QPointer<QWidget>(m_window), &messageBox = m_messageBox](
                          const ExtractionResult &result) {
        const std::optional<Failure> failure = extractionSummary(result, QString()).failure;
        if (!failure || !window)
            return;
        QMetaObject::invokeMethod(
                window, [window, &messageBox, failure = *failure] {
                    messageBox.showFailure(window, failure);
                },
                Qt::QueuedConnection);
    };
    auto *data = new EntryDragData(std::move(dragPlaces), std::move(entries),
                                   {.window = m_window,
                                    .progressDelay = m_progressDelay,
                                    .watchCopy = m_watchCopy,
                                    .extracted = std::move(report)});
    // Qt deletes the drag, and its data with it, once no drop target can ask for it any more.
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    drag->setPixmap(picture);
    if (drag->exec(Qt::CopyAction) == Qt::IgnoreAction)
        QDir(*folder).removeRecursively();
}

std::optional<QString> EntryDragger::newDragFolder()
{
    if (!m_runFolder) {
        auto runFolder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(u"veltrane-XXXXXX"_s));
        if (!runFolder->isValid()) {
            m_messageBox.showFailure(
                    m_window, {DragFolderNotMade,
                               u"No folder for the dragged entries could be made in the temporary "
                               u"folder \"%1\": %2. Nothing was dragged."_s
                                       .arg(QDir::toNativeSeparators(QDir::tempPath()),
                                            runFolder->errorString())});
            return std::nullopt;
        }
        m_runFolder = std::move(runFolder);
    }
    const QString folder = m_runFolder->filePath(QString::number(++m_drags));
    std::error_code error;
    if (!std::filesystem::create_directory(fileSystemPath(folder), error) && !error)
        error = std::make_error_code(std::errc::file_exists);
    if (error) {
        m_messageBox.showFailure(m_window, systemFailure(error, FailedOn::Folder,
                                                         QDir::toNativeSeparators(QDir::tempPath())));
        return std::nullopt;
    }
    return folder;
}
