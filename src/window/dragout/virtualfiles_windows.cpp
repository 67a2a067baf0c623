#include "window/dragout/virtualfiles_windows.h"

#include "core/preview/entrydevice.h"
#include "window/dragout/entrystream_windows.h"

#include <algorithm>
#include <cstring>

namespace {

bool matches(const FORMATETC &format, CLIPFORMAT clipFormat, DWORD media)
{
    return format.cfFormat == clipFormat && (format.tymed & media) && format.dwAspect == DVASPECT_CONTENT;
}

// A copy of global, for a target that keeps what it is given.
HGLOBAL copyOf(HGLOBAL global)
{
    const SIZE_T size = ::GlobalSize(global);
    const void *from = ::GlobalLock(global);
    if (!from)
        return nullptr;
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (void *to = copy ? ::GlobalLock(copy) : nullptr) {
        std::memcpy(to, from, size);
        ::GlobalUnlock(copy);
    }
    ::GlobalUnlock(global);
    return copy;
}

} // namespace

VirtualFiles::VirtualFiles(ExtractionPlaces places, DragContents contents, FileGroup group,
                           std::shared_ptr<DropTransfer> transfer)
    : m_places(std::move(places))
    , m_contents(std::move(contents))
    , m_group(std::move(group))
    , m_transfer(std::move(transfer))
    , m_descriptorFormat(CLIPFORMAT(::RegisterClipboardFormatW(CFSTR_FILEDESCRIPTORW)))
    , m_contentsFormat(CLIPFORMAT(::RegisterClipboardFormatW(CFSTR_FILECONTENTS)))
    , m_effectFormat(CLIPFORMAT(::RegisterClipboardFormatW(CFSTR_PREFERREDDROPEFFECT)))
{
}

VirtualFiles::~VirtualFiles()
{
    for (auto &[format, medium] : m_given)
        ::ReleaseStgMedium(&medium);
}

HRESULT STDMETHODCALLTYPE VirtualFiles::QueryInterface(REFIID id, void **object)
{
    if (!object)
        return E_POINTER;
    if (id == IID_IUnknown || id == IID_IDataObject) {
        *object = static_cast<IDataObject *>(this);
    } else if (id == IID_IDataObjectAsyncCapability) {
        *object = static_cast<IDataObjectAsyncCapability *>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE VirtualFiles::AddRef()
{
    return ++m_references;
}

ULONG STDMETHODCALLTYPE VirtualFiles::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

std::vector<FORMATETC> VirtualFiles::ownFormats() const
{
    return {{m_descriptorFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
            {m_contentsFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM},
            {m_effectFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}};
}

HGLOBAL VirtualFiles::descriptor() const
{
    const std::size_t count = m_group.items.size();
    const SIZE_T size = sizeof(FILEGROUPDESCRIPTORW) + sizeof(FILEDESCRIPTORW) * (std::max<std::size_t>(count, 1) - 1);
    HGLOBAL global = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto *group = global ? static_cast<FILEGROUPDESCRIPTORW *>(::GlobalLock(global)) : nullptr;
    if (!group)
        return global;
    group->cItems = UINT(count);
    for (std::size_t i = 0; i < count; ++i) {
        const FileGroup::Item &item = m_group.items[i];
        FILEDESCRIPTORW &file = group->fgd[i];
        file.dwFlags = FD_ATTRIBUTES | FD_UNICODE;
        if (item.isFolder) {
            file.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
        } else {
            file.dwFlags |= FD_FILESIZE | FD_PROGRESSUI;
            file.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
            file.nFileSizeHigh = DWORD(quint64(item.size) >> 32);
            file.nFileSizeLow = DWORD(quint64(item.size) & 0xFFFFFFFF);
        }
        // fileGroupOf() keeps the paths short enough, with room for the NUL.
        const std::wstring path = item.path.toStdWString();
        std::copy(path.begin(), path.end(), file.cFileName);
    }
    ::GlobalUnlock(global);
    return global;
}

HRESULT VirtualFiles::contents(LONG item, STGMEDIUM *medium)
{
    if (item < 0 || std::size_t(item) >= m_group.items.size() || m_group.items[std::size_t(item)].isFolder)
        return DV_E_LINDEX;
    if (m_transfer->cancelled())
        return E_ABORT;
    const FileGroup::Item &file = m_group.items[std::size_t(item)];
    const EntryTexts &texts = m_contents.entries[std::size_t(file.entry)];
    const QString &draggedName = m_contents.draggedNames[file.entry];
    std::variant<std::unique_ptr<EntryDevice>, Failure> opened = EntryDevice::openEntry(
            m_places.archivePath, m_places.listedArchive, texts.offsetText, texts.sizeText);
    if (const Failure *failure = std::get_if<Failure>(&opened)) {
        m_transfer->fail(file.entry, draggedName, *failure);
        return E_FAIL;
    }
    medium->tymed = TYMED_ISTREAM;
    medium->pstm = new EntryStream(std::move(std::get<std::unique_ptr<EntryDevice>>(opened)),
                                   file.entry, draggedName, file.path, m_transfer);
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VirtualFiles::GetData(FORMATETC *format, STGMEDIUM *medium)
{
    if (!format || !medium)
        return E_INVALIDARG;
    *medium = {};
    if (matches(*format, m_descriptorFormat, TYMED_HGLOBAL)) {
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = descriptor();
        return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
    }
    if (matches(*format, m_contentsFormat, TYMED_ISTREAM))
        return contents(format->lindex, medium);
    if (matches(*format, m_effectFormat, TYMED_HGLOBAL)) {
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
        if (auto *effect = medium->hGlobal ? static_cast<DWORD *>(::GlobalLock(medium->hGlobal)) : nullptr) {
            *effect = DROPEFFECT_COPY;
            ::GlobalUnlock(medium->hGlobal);
            return S_OK;
        }
        return E_OUTOFMEMORY;
    }
    for (const auto &[given, givenMedium] : m_given) {
        if (matches(*format, given.cfFormat, TYMED_HGLOBAL)) {
            medium->tymed = TYMED_HGLOBAL;
            medium->hGlobal = copyOf(givenMedium.hGlobal);
            return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
        }
    }
    return DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE VirtualFiles::GetDataHere(FORMATETC *, STGMEDIUM *)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE VirtualFiles::QueryGetData(FORMATETC *format)
{
    if (!format)
        return E_INVALIDARG;
    for (const FORMATETC &own : ownFormats()) {
        if (matches(*format, own.cfFormat, own.tymed))
            return S_OK;
    }
    for (const auto &[given, medium] : m_given) {
        if (matches(*format, given.cfFormat, TYMED_HGLOBAL))
            return S_OK;
    }
    return DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE VirtualFiles::GetCanonicalFormatEtc(FORMATETC *, FORMATETC *canonical)
{
    if (canonical)
        canonical->ptd = nullptr;
    return E_NOTIMPL;
}

// The shell keeps what it needs to show the drag over other programs here (its picture, the
// drop's effect), as memory only.
HRESULT STDMETHODCALLTYPE VirtualFiles::SetData(FORMATETC *format, STGMEDIUM *medium, BOOL release)
{
    if (!format || !medium)
        return E_INVALIDARG;
    if (medium->tymed != TYMED_HGLOBAL || format->dwAspect != DVASPECT_CONTENT)
        return E_NOTIMPL;
    STGMEDIUM kept{};
    kept.tymed = TYMED_HGLOBAL;
    // Memory that another object owns is copied, and given back to it.
    const bool owned = release && !medium->pUnkForRelease;
    kept.hGlobal = owned ? medium->hGlobal : copyOf(medium->hGlobal);
    if (release && !owned)
        ::ReleaseStgMedium(medium);
    if (!kept.hGlobal)
        return E_OUTOFMEMORY;
    FORMATETC keptFormat = *format;
    keptFormat.ptd = nullptr;
    keptFormat.tymed = TYMED_HGLOBAL;
    const auto same = std::find_if(m_given.begin(), m_given.end(), [&](const auto &given) {
        return given.first.cfFormat == format->cfFormat;
    });
    if (same != m_given.end()) {
        ::ReleaseStgMedium(&same->second);
        same->second = kept;
    } else {
        m_given.emplace_back(keptFormat, kept);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VirtualFiles::EnumFormatEtc(DWORD direction, IEnumFORMATETC **formats)
{
    if (!formats)
        return E_INVALIDARG;
    *formats = nullptr;
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    std::vector<FORMATETC> offered = ownFormats();
    return ::SHCreateStdEnumFmtEtc(UINT(offered.size()), offered.data(), formats);
}

HRESULT STDMETHODCALLTYPE VirtualFiles::DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE VirtualFiles::DUnadvise(DWORD)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE VirtualFiles::EnumDAdvise(IEnumSTATDATA **)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT STDMETHODCALLTYPE VirtualFiles::SetAsyncMode(BOOL async)
{
    m_async = async;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VirtualFiles::GetAsyncMode(BOOL *async)
{
    if (!async)
        return E_INVALIDARG;
    *async = m_async;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VirtualFiles::StartOperation(IBindCtx *)
{
    m_inOperation = true;
    m_transfer->started();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VirtualFiles::InOperation(BOOL *inOperation)
{
    if (!inOperation)
        return E_INVALIDARG;
    *inOperation = m_inOperation;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE VirtualFiles::EndOperation(HRESULT result, IBindCtx *, DWORD)
{
    m_inOperation = false;
    m_transfer->ended(result);
    return S_OK;
}
