#include "window/dragout/entrystream_windows.h"

#include <algorithm>
#include <span>

using namespace Qt::StringLiterals;

EntryStream::EntryStream(std::unique_ptr<EntryDevice> device, int entry, QString draggedName,
                         QString fileName, std::shared_ptr<DropTransfer> transfer)
    : m_device(std::move(device))
    , m_entry(entry)
    , m_draggedName(std::move(draggedName))
    , m_fileName(std::move(fileName))
    , m_transfer(std::move(transfer))
{
}

HRESULT STDMETHODCALLTYPE EntryStream::QueryInterface(REFIID id, void **object)
{
    if (!object)
        return E_POINTER;
    if (id == IID_IUnknown || id == IID_ISequentialStream || id == IID_IStream) {
        *object = static_cast<IStream *>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE EntryStream::AddRef()
{
    return ++m_references;
}

ULONG STDMETHODCALLTYPE EntryStream::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE EntryStream::Read(void *buffer, ULONG size, ULONG *read)
{
    if (read)
        *read = 0;
    if (!buffer)
        return STG_E_INVALIDPOINTER;
    if (m_transfer->cancelled())
        return E_ABORT;
    if (m_failed)
        return STG_E_READFAULT;
    const qint64 left = std::max<qint64>(m_device->size() - m_position, 0);
    const std::size_t wanted = std::size_t(std::min<qint64>(left, size));
    std::size_t count = 0;
    if (const std::error_code error =
                m_device->readAt(m_position, std::span(static_cast<char *>(buffer), wanted), count)) {
        m_failed = true;
        m_transfer->fail(m_entry, m_draggedName,
                         systemFailure(error, FailedOn::Archive, m_device->shownArchive()));
        return STG_E_READFAULT;
    }
    if (count < wanted) {
        // The archive has become shorter than the entry since it was opened.
        m_failed = true;
        m_transfer->fail(m_entry, m_draggedName,
                         {RangePastEnd, u"The archive \"%1\" ended before the end of the entry "
                                        u"while it was copied."_s.arg(m_device->shownArchive())});
        return STG_E_READFAULT;
    }
    m_position += qint64(count);
    m_transfer->reached(m_fileName, m_position, m_device->size(),
                        wanted > 0 && m_position == m_device->size());
    if (read)
        *read = ULONG(count);
    return count < size ? S_FALSE : S_OK;
}

HRESULT STDMETHODCALLTYPE EntryStream::Write(const void *, ULONG, ULONG *written)
{
    if (written)
        *written = 0;
    return STG_E_ACCESSDENIED;
}

HRESULT STDMETHODCALLTYPE EntryStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER *position)
{
    qint64 from = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
        break;
    case STREAM_SEEK_CUR:
        from = m_position;
        break;
    case STREAM_SEEK_END:
        from = m_device->size();
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    const qint64 target = from + move.QuadPart;
    if (target < 0)
        return STG_E_INVALIDFUNCTION;
    m_position = target;
    if (position)
        position->QuadPart = ULONGLONG(m_position);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EntryStream::SetSize(ULARGE_INTEGER)
{
    return STG_E_ACCESSDENIED;
}

HRESULT STDMETHODCALLTYPE EntryStream::CopyTo(IStream *, ULARGE_INTEGER, ULARGE_INTEGER *,
                                             ULARGE_INTEGER *)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE EntryStream::Commit(DWORD)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EntryStream::Revert()
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EntryStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT STDMETHODCALLTYPE EntryStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT STDMETHODCALLTYPE EntryStream::Stat(STATSTG *status, DWORD flags)
{
    if (!status)
        return STG_E_INVALIDPOINTER;
    *status = {};
    status->type = STGTY_STREAM;
    status->cbSize.QuadPart = ULONGLONG(m_device->size());
    status->grfMode = STGM_READ | STGM_SHARE_DENY_WRITE;
    if (!(flags & STATFLAG_NONAME)) {
        const std::wstring name = m_fileName.toStdWString();
        const auto bytes = (name.size() + 1) * sizeof(wchar_t);
        status->pwcsName = static_cast<LPOLESTR>(::CoTaskMemAlloc(bytes));
        if (!status->pwcsName)
            return E_OUTOFMEMORY;
        std::copy(name.c_str(), name.c_str() + name.size() + 1, status->pwcsName);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EntryStream::Clone(IStream **stream)
{
    if (stream)
        *stream = nullptr;
    return E_NOTIMPL;
}
