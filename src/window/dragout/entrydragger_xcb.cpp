#include "window/dragout/entrydragger.h"

#include "core/dragout/dragfolders.h"
#include "core/dragout/dropreport.h"
#include "core/extract/extractionreport.h"
#include "core/platform/runfolder.h"
#include "window/dragout/xdnddrag.h"
#include "window/messagebox.h"

#include <QGuiApplication>
#include <QStorageInfo>

using namespace Qt::StringLiterals;

namespace {

// What one request may carry: X11 takes larger answers only in parts.
constexpr qsizetype MostListBytes = 128 * 1024;

XdndDrag::Protocol protocolFor(const DragContents &contents, const ListedDragLimit &limit)
{
    qint64 listBytes = 0;
    for (const QString &name : contents.topNames)
        listBytes += 256 + name.size() * 9;  // the folder's path, and each character escaped
    const QStorageInfo storage(RunFolder::parentFolder());
    return fitsListedDrag(contents, limit, storage.bytesAvailable()) && listBytes <= MostListBytes
            ? XdndDrag::Protocol::UriList
            : XdndDrag::Protocol::DirectSave;
}

} // namespace

EntryDragger::EntryDragger(DragWindow window, DragServices services)
    : m_window(std::move(window))
    , m_services(services)
{
}

EntryDragger::~EntryDragger() = default;

void EntryDragger::drag(QWidget *source, QWidget *over, const QPixmap &picture,
                        const ExtractionPlaces &places, const std::vector<EntryTexts> &entries)
{
    if (entries.empty())
        return;
    if (QGuiApplication::platformName() != u"xcb"_s) {
        m_window.messageBox->showFailure(
                over, {DropNotReady, u"Entries are dragged out to a file manager over X11 only: "
                                     u"start the tool with QT_QPA_PLATFORM=xcb to drag them, or "
                                     u"choose \"Extract to…\"."_s});
        return;
    }
    std::variant<DragContents, Failure> dragged = dragContentsOf(places, entries);
    if (const Failure *failure = std::get_if<Failure>(&dragged)) {
        m_window.messageBox->showFailure(over, *failure);
        return;
    }
    DragContents &contents = std::get<DragContents>(dragged);
    DragWindow window = m_window;
    window.over = over;
    if (contents.entries.empty()) {
        const ExtractionSummary refused = dropSummary(dropResult(contents, {}));
        window.messageBox->showFailureWithDetails(over, *refused.failure, refused.details);
        return;
    }
    const XdndDrag::Protocol protocol = protocolFor(contents, m_services.listedLimit);
    // The drag before goes first: its answers to its own drop target end here.
    m_drag.reset();
    m_drag = std::make_unique<XdndDrag>(std::move(window), *m_services.folders, places,
                                        std::move(contents), protocol);
    m_drag->exec(source, picture);
}

void EntryDragger::end()
{
    if (m_drag)
        m_drag->end();
}
