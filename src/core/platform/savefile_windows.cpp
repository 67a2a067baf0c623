#include "core/platform/savefile.h"

#include "core/platform/systemerror.h"
#include "core/platform/temporaryname.h"
#include "core/platform/windowssupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// What NtSetInformationFile takes to rename a file; FILE_RENAME_INFO's layout.
constexpr auto FileRenameInformationClass = FILE_INFORMATION_CLASS(10);

void setDeleteOnClose(HANDLE handle, bool deleteIt)
{
    FILE_DISPOSITION_INFO disposition{deleteIt};
    ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

} // namespace

// Writing where a folder is fails with ERROR_ACCESS_DENIED, whose text does not say why.
std::error_code SaveFile::folderInTheWay()
{
    return withKind({ERROR_ACCESS_DENIED, std::system_category()}, SystemErrorKind::IsAFolder);
}

// Deleted by the system when the handle closes, as when the process dies, until commit keeps
// it.
std::error_code SaveFile::create()
{
    NTSTATUS status = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring temporary = wide(temporaryName());
        HANDLE handle = nullptr;
        status = openIn(handleOf(m_folder), temporary, GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                        FILE_CREATE, FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY, handle);
        if (NT_SUCCESS(status)) {
            m_handle = handle;
            m_temporary = temporary;
            setDeleteOnClose(handle, true);
            return {};
        }
        if (status != ObjectNameCollision)
            break;
    }
    return ntError(status);
}

std::error_code SaveFile::write(std::span<const char> bytes)
{
    for (std::size_t written = 0; written < bytes.size();) {
        const DWORD want = DWORD(std::min<std::size_t>(bytes.size() - written, MaxTransfer));
        DWORD put = 0;
        if (!::WriteFile(handleOf(m_handle), bytes.data() + written, want, &put, nullptr))
            return lastError();
        written += put;
    }
    return {};
}

// The file is renamed by its handle, so it is still open then; closing a file on Windows
// reports no write error, the data being in the system's hands once written.
std::error_code SaveFile::commit()
{
    const HANDLE handle = handleOf(m_handle);
    setDeleteOnClose(handle, false);
    if (m_options.beforeRename)
        m_options.beforeRename();

    // Renamed by its handle, in its folder, over a former file or a link of that name.
    const std::wstring &name = m_name.native();
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto *rename = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = handleOf(m_folder);
    rename->FileNameLength = DWORD(name.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, name.c_str(), rename->FileNameLength);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = ::NtSetInformationFile(handle, &io, rename, ULONG(buffer.size()),
                                                   FileRenameInformationClass);
    if (!NT_SUCCESS(status)) {
        discard();
        return ntError(status);
    }
    m_temporary.clear();
    m_handle = nullptr;
    if (!::CloseHandle(handle))
        return lastError();
    return {};
}

void SaveFile::discard()
{
    if (m_handle) {
        setDeleteOnClose(handleOf(m_handle), true);
        ::CloseHandle(handleOf(std::exchange(m_handle, nullptr)));
    }
    m_temporary.clear();
}
