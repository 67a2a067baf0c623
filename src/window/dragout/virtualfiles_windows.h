#pragma once

#include "core/dragout/filegroup.h"
#include "window/dragout/droptransfer_windows.h"

#include "window/dragout/shellheaders_windows.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

// The data of a drag of entries to Explorer (Windows): virtual files. A file group descriptor
// (FileGroupDescriptorW) lists the files and folders of the drag (fileGroupOf()); the bytes of
// each file come from a stream of its own (FileContents), which reads them from the archive as
// the drop target copies them, with no copy anywhere else. A target may take them
// asynchronously (IDataObjectAsyncCapability): it copies on a thread of its own after the drop,
// and says when it starts and ends, which the transfer passes on. A stream that cannot open
// its entry (the archive changed since it was listed, say) notes why in the transfer and gives
// nothing. What the shell puts into the data (the drag's picture) it finds there again.
class VirtualFiles final : public IDataObject, public IDataObjectAsyncCapability
{
public:
    VirtualFiles(ExtractionPlaces places, DragContents contents, FileGroup group,
                 std::shared_ptr<DropTransfer> transfer);

    // Whether a target has begun an asynchronous copy that has not ended yet.
    bool inOperation() const { return m_inOperation; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC *format, STGMEDIUM *medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC *format, STGMEDIUM *medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC *format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC *format, FORMATETC *canonical) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC *format, STGMEDIUM *medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC **formats) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC *format, DWORD flags, IAdviseSink *sink,
                                      DWORD *connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA **advises) override;

    HRESULT STDMETHODCALLTYPE SetAsyncMode(BOOL async) override;
    HRESULT STDMETHODCALLTYPE GetAsyncMode(BOOL *async) override;
    HRESULT STDMETHODCALLTYPE StartOperation(IBindCtx *context) override;
    HRESULT STDMETHODCALLTYPE InOperation(BOOL *inOperation) override;
    HRESULT STDMETHODCALLTYPE EndOperation(HRESULT result, IBindCtx *context, DWORD effects) override;

private:
    ~VirtualFiles();

    // The formats this data has of its own, in the order targets are offered them.
    std::vector<FORMATETC> ownFormats() const;
    HGLOBAL descriptor() const;
    HRESULT contents(LONG item, STGMEDIUM *medium);

    std::atomic<ULONG> m_references = 1;
    const ExtractionPlaces m_places;
    const DragContents m_contents;
    const FileGroup m_group;
    const std::shared_ptr<DropTransfer> m_transfer;
    const CLIPFORMAT m_descriptorFormat;
    const CLIPFORMAT m_contentsFormat;
    const CLIPFORMAT m_effectFormat;
    bool m_async = true;
    bool m_inOperation = false;
    std::vector<std::pair<FORMATETC, STGMEDIUM>> m_given;  // by SetData()
};
