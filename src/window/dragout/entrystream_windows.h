#pragma once

#include "core/preview/entrydevice.h"
#include "window/dragout/droptransfer_windows.h"

#include "window/dragout/shellheaders_windows.h"

#include <atomic>
#include <memory>

// The stored bytes of one entry as the stream a drop target copies a virtual file from
// (Windows): read from the archive as the target asks, nothing held but the position. A read
// that fails, or comes once the drop is cancelled, fails the copy, and the failure is noted
// in the drop's transfer for the window's message.
class EntryStream final : public IStream
{
public:
    // entry and draggedName name the entry of the drag's contents in the transfer's failures;
    // fileName is the file's, for Stat().
    EntryStream(std::unique_ptr<EntryDevice> device, int entry, QString draggedName,
                QString fileName, std::shared_ptr<DropTransfer> transfer);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Read(void *buffer, ULONG size, ULONG *read) override;
    HRESULT STDMETHODCALLTYPE Write(const void *buffer, ULONG size, ULONG *written) override;
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER *position) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream *stream, ULARGE_INTEGER size, ULARGE_INTEGER *read,
                                     ULARGE_INTEGER *written) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG *status, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream **stream) override;

private:
    ~EntryStream() = default;

    std::atomic<ULONG> m_references = 1;
    const std::unique_ptr<EntryDevice> m_device;
    const int m_entry;
    const QString m_draggedName;
    const QString m_fileName;
    const std::shared_ptr<DropTransfer> m_transfer;
    qint64 m_position = 0;
    bool m_failed = false;
};
