#include "window/dragout/entrydragger.h"

#include "core/dragout/dropreport.h"
#include "core/dragout/filegroup.h"
#include "core/extract/extractionreport.h"
#include "window/dragout/droptransfer_windows.h"
#include "window/dragout/shellheaders_windows.h"
#include "window/dragout/virtualfiles_windows.h"
#include "window/extractionprogress.h"
#include "window/messagebox.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// The drag's own answers to the system: a drop at the release of the left button, none on
// Escape, the system's cursors.
class DropSource final : public IDropSource
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (id == IID_IUnknown || id == IID_IDropSource) {
            *object = static_cast<IDropSource *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keys) override
    {
        if (escapePressed)
            return DRAGDROP_S_CANCEL;
        return keys & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    ~DropSource() = default;

    std::atomic<ULONG> m_references = 1;
};

// Releases a COM object that this side made or was given, once.
template<typename Interface>
struct Released
{
    Interface *object;
    ~Released()
    {
        if (object)
            object->Release();
    }
};

// The row's picture beside the pointer, over any window the drag passes.
void showPicture(const QPixmap &picture, IDataObject *data)
{
    IDragSourceHelper *helper = nullptr;
    if (picture.isNull()
        || FAILED(::CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IDragSourceHelper, reinterpret_cast<void **>(&helper))))
        return;
    const Released<IDragSourceHelper> released{helper};
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    SHDRAGIMAGE shown{};
    shown.sizeDragImage = {image.width(), image.height()};
    shown.ptOffset = {-16, -16};
    shown.hbmpDragImage = image.toHBITMAP();
    shown.crColorKey = CLR_NONE;
    // The helper owns the bitmap once it has taken it.
    if (shown.hbmpDragImage && FAILED(helper->InitializeFromBitmap(&shown, data)))
        ::DeleteObject(shown.hbmpDragImage);
}

} // namespace

EntryDragger::EntryDragger(DragWindow window, DragServices services)
    : m_window(std::move(window))
    , m_services(services)
{
}

EntryDragger::~EntryDragger()
{
    end();
}

void EntryDragger::drag(QWidget *, QWidget *over, const QPixmap &picture,
                        const ExtractionPlaces &places, const std::vector<EntryTexts> &entries)
{
    // One drop is copied at a time, as one extraction runs at a time.
    if (entries.empty() || m_copying)
        return;
    std::variant<DragContents, Failure> dragged = dragContentsOf(places, entries);
    if (const Failure *failure = std::get_if<Failure>(&dragged)) {
        m_window.messageBox->showFailure(over, *failure);
        return;
    }
    const DragContents &contents = std::get<DragContents>(dragged);
    FileGroup group = contents.entries.empty() ? FileGroup() : fileGroupOf(contents);
    const std::vector<EntryFailure> refused = group.refused;
    if (group.items.empty()) {
        ExtractionResult nothing;
        nothing.failures = refused;
        const ExtractionSummary refusedAll = dropSummary(dropResult(contents, nothing));
        m_window.messageBox->showFailureWithDetails(over, *refusedAll.failure, refusedAll.details);
        return;
    }
    const int files = int(std::count_if(group.items.begin(), group.items.end(),
                                        [](const FileGroup::Item &item) { return !item.isFolder; }));
    m_transfer = std::make_shared<DropTransfer>(DropTransfer::Events{
            .started = [this, over = QPointer(over), files] { copyStarted(over, files); },
            .ended = [this, over = QPointer(over), contents, refused](long result) {
                copyEnded(over, contents, refused, result);
            },
    });
    auto *data = new VirtualFiles(places, contents, std::move(group), m_transfer);
    const Released<VirtualFiles> releasedData{data};
    auto *source = new DropSource;
    const Released<DropSource> releasedSource{source};
    showPicture(picture, data);
    const std::shared_ptr<DropTransfer> transfer = m_transfer;
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT dropped = ::DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
    // A target that copies asynchronously says when it ends; one that does not has copied.
    if (dropped == DRAGDROP_S_DROP && !data->inOperation())
        transfer->ended(S_OK);
    else if (dropped != DRAGDROP_S_DROP)
        transfer->detach();
}

void EntryDragger::copyStarted(QWidget *over, int files)
{
    if (!over)
        return;
    m_copying = true;
    m_window.setBusy(true);
    m_progress = ExtractionProgress::forEntries(over, files, m_window.progressDelay);
    std::weak_ptr<DropTransfer> transfer = m_transfer;
    m_progress->onCancel(over, [transfer] {
        if (const auto copying = transfer.lock())
            copying->cancel();
    });
    auto *timer = new QTimer(over);
    timer->setInterval(30);
    QObject::connect(timer, &QTimer::timeout, over, [this, timer, transfer] {
        const auto copying = transfer.lock();
        if (!copying || !m_progress) {
            timer->deleteLater();
            return;
        }
        const DropTransfer::Position position = copying->position();
        m_progress->update(position.done, position.name, position.copied, position.size);
    });
    timer->start();
}

void EntryDragger::copyEnded(QWidget *over, const DragContents &contents,
                             const std::vector<EntryFailure> &refused, long result)
{
    m_progress.reset();
    if (std::exchange(m_copying, false))
        m_window.setBusy(false);
    const bool cancelled = m_transfer->cancelled();
    ExtractionResult given;
    given.failures = refused;
    const std::vector<EntryFailure> failed = m_transfer->failures();
    given.failures.insert(given.failures.end(), failed.begin(), failed.end());
    std::sort(given.failures.begin(), given.failures.end(),
              [](const EntryFailure &a, const EntryFailure &b) { return a.entry < b.entry; });
    given.writtenCount = int(contents.entries.size() - given.failures.size());
    m_transfer.reset();
    // A cancel is the user's own; what the target itself could not do, it has said.
    if (!over || cancelled || (FAILED(result) && failed.empty()))
        return;
    const ExtractionSummary summary = dropSummary(dropResult(contents, given));
    if (!summary.failure)
        return;
    // Once the drag's own work is done: it may end inside the drop.
    QMetaObject::invokeMethod(
            over,
            [over = QPointer(over), messageBox = m_window.messageBox, summary] {
                if (over)
                    messageBox->showFailureWithDetails(over, *summary.failure, summary.details);
            },
            Qt::QueuedConnection);
}

void EntryDragger::end()
{
    m_progress.reset();
    if (m_transfer)
        m_transfer->detach();
    m_transfer.reset();
    m_copying = false;
}
