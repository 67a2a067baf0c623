#pragma once

// What the Windows sources of the file layer share. Names are opened relative to their
// folder's handle, as openat does elsewhere: the folder cannot be swapped between a check and
// its use, and no path length limit applies.

#include "core/platform/filestamp.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winternl.h>

// ReadFile and WriteFile take at most a DWORD of bytes at a time.
constexpr std::size_t MaxTransfer = 1u << 30;

constexpr NTSTATUS ObjectNameNotFound = NTSTATUS(0xC0000034L);
constexpr NTSTATUS ObjectNameCollision = NTSTATUS(0xC0000035L);

// The error of the last failed call, and of a failed native call.
std::error_code lastError();
std::error_code ntError(NTSTATUS status);

inline HANDLE handleOf(void *handle)
{
    return static_cast<HANDLE>(handle);
}

inline void closeIfOpen(void *&handle)
{
    if (handle)
        ::CloseHandle(handleOf(std::exchange(handle, nullptr)));
}

inline std::int64_t fileTime(const FILETIME &time)
{
    return (std::int64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::error_code stampOf(HANDLE handle, FileStamp &stamp);

// The tool's temporary names are ASCII: each character is its own UTF-16 unit.
std::wstring wide(std::string_view ascii);

// Opens, or makes, name (one component) in the folder: what openat is elsewhere.
NTSTATUS openIn(HANDLE folder, const std::wstring &name, ACCESS_MASK access, ULONG share,
                ULONG disposition, ULONG options, HANDLE &opened);

bool isReparsePoint(HANDLE handle);
