#include "core/platform/loadedfiles.h"

#include "core/platform/windowssupport.h"

#include <psapi.h>

#include <algorithm>
#include <array>

std::vector<FileStamp> loadedFileStamps()
{
    std::vector<HMODULE> modules(256);
    DWORD needed = 0;
    while (::K32EnumProcessModules(::GetCurrentProcess(), modules.data(),
                                   DWORD(modules.size() * sizeof(HMODULE)), &needed)
           && needed > modules.size() * sizeof(HMODULE))
        modules.resize(needed / sizeof(HMODULE));
    modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));

    std::vector<FileStamp> stamps;
    std::array<wchar_t, 32768> path{};
    for (const HMODULE module : modules) {
        const DWORD length = ::GetModuleFileNameW(module, path.data(), DWORD(path.size()));
        if (length == 0 || length >= path.size())
            continue;
        const HANDLE file = ::CreateFileW(path.data(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        FileStamp stamp;
        if (!stampOf(file, stamp))
            stamps.push_back(stamp);
        ::CloseHandle(file);
    }
    return stamps;
}
