#include "core/platform/windowssupport.h"

std::error_code lastError()
{
    return {int(::GetLastError()), std::system_category()};
}

std::error_code ntError(NTSTATUS status)
{
    return {int(::RtlNtStatusToDosError(status)), std::system_category()};
}

std::error_code stampOf(HANDLE handle, FileStamp &stamp)
{
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandle(handle, &info)
        || !::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
        return lastError();
    stamp = {info.dwVolumeSerialNumber,
             (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
             (std::int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
             fileTime(info.ftLastWriteTime), basic.ChangeTime.QuadPart};
    return {};
}

std::wstring wide(std::string_view ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

NTSTATUS openIn(HANDLE folder, const std::wstring &name, ACCESS_MASK access, ULONG share,
                ULONG disposition, ULONG options, HANDLE &opened)
{
    UNICODE_STRING unicode{USHORT(name.size() * sizeof(wchar_t)),
                           USHORT(name.size() * sizeof(wchar_t)), const_cast<PWSTR>(name.c_str())};
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &unicode, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK status{};
    return ::NtCreateFile(&opened, access | SYNCHRONIZE, &attributes, &status, nullptr,
                          FILE_ATTRIBUTE_NORMAL, share, disposition,
                          options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
}

bool isReparsePoint(HANDLE handle)
{
    FILE_ATTRIBUTE_TAG_INFO info{};
    return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)
            && (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
