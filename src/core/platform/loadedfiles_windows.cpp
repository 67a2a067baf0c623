/*
 * Asks the system for the process's modules and turns each into its path, and stamps a file
 * through a handle opened just for that.
 */
#include "core/platform/loadedfiles.h"

#include "core/platform/paths.h"
#include "core/platform/windowssupport.h"

#include <psapi.h>

#include <algorithm>
#include <array>

std::vector<QString> loadedFiles()
{
    std::vector<HMODULE> modules(256);
    DWORD needed = 0;
    // needed is in bytes: with 8-byte handles, 300 modules need 2400, more than the 2048 that 256
    // entries hold, so the list grows to 300 and is asked for again.
    while (::K32EnumProcessModules(::GetCurrentProcess(), modules.data(),
                                   DWORD(modules.size() * sizeof(HMODULE)), &needed)
           && needed > modules.size() * sizeof(HMODULE))
        modules.resize(needed / sizeof(HMODULE));
    // Drops the unused entries: a null module would name the executable once more.
    modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));

    // The executable is the first module.
    std::vector<QString> files;
    std::array<wchar_t, 32768> path{};
    for (const HMODULE module : modules) {
        const DWORD length = ::GetModuleFileNameW(module, path.data(), DWORD(path.size()));
        // A length equal to the buffer's size means the path was cut off.
        if (length > 0 && length < path.size())
            files.push_back(QString::fromWCharArray(path.data(), qsizetype(length)));
    }
    return files;
}

std::optional<FileStamp> stampAt(const QString &path)
{
    // The backup flag lets a folder be opened as well.
    const HANDLE file = ::CreateFileW(fileSystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FileStamp stamp;
    const bool known = !stampOf(file, stamp);
    ::CloseHandle(file);
    return known ? std::optional(stamp) : std::nullopt;
}
