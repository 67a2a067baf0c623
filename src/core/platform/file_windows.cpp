/*
 * Reads files at given offsets and saves new ones through a temporary file that takes its final
 * name once its bytes are written. A Folder holds a directory handle; children, stamps and
 * temporary files are opened relative to it. SaveFile borrows that handle without owning it, so
 * the Folder must stay open until the save has ended. A save runs open, write as often as needed,
 * then commit; destroying or reopening the SaveFile without a commit deletes the temporary. Stamps
 * taken from open handles identify files, and failures from both the Win32 and the native calls
 * come out as std::error_code.
 */
#include "file.h"

#include "temporaryname.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winternl.h>

#include <psapi.h>

// Names are opened relative to their folder's handle, as openat does elsewhere: the folder
// cannot be swapped between a check and its use, and no path length limit applies.

namespace {

// ReadFile and WriteFile take at most a DWORD of bytes at a time.
constexpr std::size_t MaxTransfer = 1u << 30;

// What NtSetInformationFile takes to rename a file; FILE_RENAME_INFO's layout.
constexpr auto FileRenameInformationClass = FILE_INFORMATION_CLASS(10);

// Must run before any other system call that could replace the thread's last error.
std::error_code lastError()
{
    return {int(::GetLastError()), std::system_category()};
}

// The native calls return their status and do not set the last error. It is translated because the
// system category knows Win32 numbers: 0xC0000034, for one, becomes ERROR_FILE_NOT_FOUND, 2.
std::error_code ntError(NTSTATUS status)
{
    return {int(::RtlNtStatusToDosError(status)), std::system_category()};
}

// Writing where a folder is fails with ERROR_ACCESS_DENIED, whose text does not say why: this
// keeps the system's number and text and adds the reason.
class FolderInTheWay final : public std::error_category
{
public:
    const char *name() const noexcept override { return "folder in the way"; }

    std::string message(int code) const override
    {
        // The system's text can end in a full stop and a line break, which would split the
        // sentence: "Access is denied.\r\n" becomes "Access is denied, a folder of that name is in
        // the way".
        std::string text = std::system_category().message(code);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'
                                 || text.back() == ' '))
            text.pop_back();
        return text + ", a folder of that name is in the way";
    }
};

// An error_code compares its category as well as its number, so this one is not equal to a plain
// ERROR_ACCESS_DENIED from the system category.
std::error_code folderInTheWay()
{
    // An error_code keeps a pointer to its category, so the category has to outlive every code
    // returned; hence static.
    static const FolderInTheWay category;
    return {ERROR_ACCESS_DENIED, category};
}

HANDLE handleOf(void *handle)
{
    return static_cast<HANDLE>(handle);
}

// Null is the one mark of a closed handle here: CreateFileW's INVALID_HANDLE_VALUE must never be
// stored in a member. The member is cleared as it is closed, so a second call does nothing.
void closeIfOpen(void *&handle)
{
    if (handle)
        ::CloseHandle(handleOf(std::exchange(handle, nullptr)));
}

std::int64_t fileTime(const FILETIME &time)
{
    // The low half is unsigned, so widening it cannot smear a sign over the high half: high 1 and
    // low 5 give 4294967301.
    return (std::int64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Takes two queries, since the first has no change time, the one that setting back the
// modification time does not hide. On failure stamp is left as it was. Reading attributes is all
// the access the handle needs.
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

// Temporary files made before this moment belong to an earlier run.
const std::int64_t RunStart = [] {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return fileTime(now);
}();

// The tool's temporary names are ASCII: each character is its own UTF-16 unit.
std::wstring wide(std::string_view ascii)
{
    // Widens character by character with no code page, which holds for ASCII alone.
    return std::wstring(ascii.begin(), ascii.end());
}

std::string narrow(std::wstring_view name)
{
    std::string ascii;
    // A character outside ASCII becomes NUL instead of being cut to its low byte, which could turn
    // it into a letter: U+0141 would become 'A'. The length stays the same.
    for (const wchar_t c : name)
        ascii += c < 0x80 ? char(c) : '\0';
    return ascii;
}

// Opens, or makes, name (one component) in the folder: what openat is elsewhere.
NTSTATUS openIn(HANDLE folder, const std::wstring &name, ACCESS_MASK access, ULONG share,
                ULONG disposition, ULONG options, HANDLE &opened)
{
    // Lengths are in bytes, without the terminator, and fit 16 bits, so a name can have at most
    // 32767 units. The string is not copied: name must live through the call.
    UNICODE_STRING unicode{USHORT(name.size() * sizeof(wchar_t)),
                           USHORT(name.size() * sizeof(wchar_t)), const_cast<PWSTR>(name.c_str())};
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &unicode, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK status{};
    // SYNCHRONIZE is required by the synchronous option, which makes reads and writes on the
    // handle finish before they return. The result is an NTSTATUS, to be tested with NT_SUCCESS,
    // and opened is to be used only on success.
    return ::NtCreateFile(&opened, access | SYNCHRONIZE, &attributes, &status, nullptr,
                          FILE_ATTRIBUTE_NORMAL, share, disposition,
                          options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
}

// The attributes of name as its folder lists it: a link there shows as a reparse point even
// where opening it would not tell (Wine opens what a link leads to whatever it is asked).
DWORD listedAttributes(const std::filesystem::path &folder, const std::wstring &name)
{
    // Goes by path, not by handle, so it relies on the path still leading to the same folder;
    // Folder's handle, which does not share deletion, keeps it so.
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW((folder / name).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return INVALID_FILE_ATTRIBUTES;
    ::FindClose(search);
    return found.dwFileAttributes;
}

bool isReparsePoint(HANDLE handle)
{
    FILE_ATTRIBUTE_TAG_INFO info{};
    return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)
            && (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A name that cannot be listed, such as a missing one, counts as no link, so the caller reports
// the error it already has.
bool isListedAsLink(const std::filesystem::path &folder, const std::wstring &name)
{
    const DWORD attributes = listedAttributes(folder, name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The handle must have been opened with DELETE access, as SaveFile's temporary is. The mark can be
// set and taken back as long as the handle is open; what counts is its state at the close.
void setDeleteOnClose(HANDLE handle, bool deleteIt)
{
    FILE_DISPOSITION_INFO disposition{deleteIt};
    ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

} // namespace

InputFile::~InputFile()
{
    closeIfOpen(m_handle);
}

std::error_code InputFile::open(const std::filesystem::path &path)
{
    // Closed first, so a failed open leaves nothing open rather than the previous file.
    closeIfOpen(m_handle);
    // Shares everything, so reading hinders no other program from writing, renaming or deleting
    // the file; comparing stamps is how such a change can be noticed.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastError();
    m_handle = handle;
    return {};
}

std::error_code InputFile::stamp(FileStamp &stamp) const
{
    return stampOf(handleOf(m_handle), stamp);
}

// Fills the buffer unless the file ends first: success with count below the buffer's size means
// the end was reached. On an error, count still tells how many bytes arrived before it.
std::error_code InputFile::readAt(std::int64_t offset, std::span<char> buffer,
                                  std::size_t &count) const
{
    count = 0;
    while (count < buffer.size()) {
        const std::int64_t at = offset + std::int64_t(count);
        // The position travels with each call, so nothing depends on where an earlier read
        // stopped. An offset of 5 GiB splits into OffsetHigh 1 and Offset 1073741824.
        OVERLAPPED position{};
        position.Offset = DWORD(at & 0xFFFFFFFF);
        position.OffsetHigh = DWORD(at >> 32);
        const DWORD want = DWORD(std::min<std::size_t>(buffer.size() - count, MaxTransfer));
        DWORD got = 0;
        if (!::ReadFile(handleOf(m_handle), buffer.data() + count, want, &got, &position)) {
            // Reading at or past the end with an explicit position fails with this error instead
            // of giving zero bytes; both mean the end.
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            return lastError();
        }
        if (got == 0)
            break;
        count += got;
    }
    return {};
}

Folder::~Folder()
{
    closeIfOpen(m_handle);
}

Folder::Folder(Folder &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_path(std::move(other.m_path))
{
}

Folder &Folder::operator=(Folder &&other) noexcept
{
    // Without this check, assigning a folder to itself would close its handle and leave it closed.
    if (this != &other) {
        closeIfOpen(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
    }
    return *this;
}

// Held without sharing the right to delete: while open, the folder can be neither renamed nor
// removed, and nor can any folder above it.
std::error_code Folder::open(const std::filesystem::path &path)
{
    closeIfOpen(m_handle);
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS. It opens a plain file
    // just as readily, hence the check of the attributes below.
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // info starts zeroed, so attributes of zero mean the query failed and the last error says
        // why; otherwise the query worked and path is not a folder. The error is taken before
        // CloseHandle can change it.
        const std::error_code error = info.dwFileAttributes ? std::error_code(ERROR_DIRECTORY, std::system_category())
                                                            : lastError();
        ::CloseHandle(handle);
        return error;
    }
    m_handle = handle;
    m_path = path;
    return {};
}

// Opens first and checks for a link afterwards, on the handle itself: as deletion is not shared,
// the child cannot be swapped between the check and its use. child changes only when Opened is
// returned, and error is set only for Failed.
Folder::Child Folder::openChild(const std::filesystem::path &name, Folder &child,
                                std::error_code &error) const
{
    HANDLE handle = nullptr;
    const NTSTATUS status = openIn(handleOf(m_handle), name.native(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN_IF,
                                   FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, handle);
    if (!NT_SUCCESS(status)) {
        // A link to a file is no folder either.
        if (isListedAsLink(m_path, name.native()))
            return Child::IsLink;
        error = ntError(status);
        return Child::Failed;
    }
    if (isReparsePoint(handle) || isListedAsLink(m_path, name.native())) {
        ::CloseHandle(handle);
        return Child::IsLink;
    }
    closeIfOpen(child.m_handle);
    child.m_handle = handle;
    child.m_path = m_path / name;
    return Child::Opened;
}

std::error_code Folder::stamp(FileStamp &stamp) const
{
    return stampOf(handleOf(m_handle), stamp);
}

// Stamps a link itself, not what it leads to. A missing name and a failed query both give nullopt.
std::optional<FileStamp> Folder::childStamp(const std::filesystem::path &name) const
{
    HANDLE handle = nullptr;
    if (!NT_SUCCESS(openIn(handleOf(m_handle), name.native(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                           FILE_OPEN_REPARSE_POINT, handle)))
        return std::nullopt;
    FileStamp stamp;
    const std::error_code error = stampOf(handle, stamp);
    ::CloseHandle(handle);
    if (error)
        return std::nullopt;
    return stamp;
}

void Folder::removeStaleTemporaries() const
{
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = (m_path / wide(TemporaryNamePattern)).native();
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return;
    // The pattern is a first sieve and isTemporaryName decides. A temporary still being written by
    // another running process survives even if older than this run: SaveFile does not share
    // deletion, so DeleteFileW fails, and that failure is ignored.
    do {
        if (isTemporaryName(narrow(found.cFileName))
            && !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            && fileTime(found.ftLastWriteTime) < RunStart)
            ::DeleteFileW((m_path / found.cFileName).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

SaveFile::~SaveFile()
{
    discard();
}

std::error_code SaveFile::open(const Folder &folder, const std::filesystem::path &name)
{
    discard();
    // Borrowed, not duplicated: commit uses it again as the folder to rename into, so closing the
    // Folder earlier would break the save.
    m_folder = folder.m_handle;
    m_name = name;
    m_former.reset();

    // Renaming would replace a read-only file that opening it for writing would not, and would
    // fail on a folder only once every byte had been copied.
    HANDLE former = nullptr;
    // Looks at what already has the name before any temporary is made. A missing name is the
    // ordinary case of a new file; other failures end the open.
    NTSTATUS status = openIn(handleOf(m_folder), name.native(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                             FILE_OPEN_REPARSE_POINT, former);
    if (NT_SUCCESS(status)) {
        FileStamp stamp;
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known = ::GetFileInformationByHandle(former, &info) && !stampOf(former, stamp);
        const bool link = isReparsePoint(former);
        ::CloseHandle(former);
        if (!known)
            return lastError();
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            return folderInTheWay();
        // A link has no former stamp: the rename replaces the link and leaves its target alone.
        // For a plain file the stamp is kept even when read-only makes the open fail.
        if (!link) {
            m_former = stamp;
            if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                return {ERROR_ACCESS_DENIED, std::system_category()};
        }
    } else if (status != NTSTATUS(0xC0000034L) /* STATUS_OBJECT_NAME_NOT_FOUND */) {
        return ntError(status);
    }

    // Deleted by the system when the handle closes, as when the process dies, until commit
    // keeps it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring temporary = wide(temporaryName());
        HANDLE handle = nullptr;
        // FILE_CREATE fails if the name exists, so no existing file is ever written over. DELETE
        // access serves both the deletion mark and the rename by handle.
        status = openIn(handleOf(m_folder), temporary, GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                        FILE_CREATE, FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY, handle);
        if (NT_SUCCESS(status)) {
            m_handle = handle;
            m_temporary = temporary;
            setDeleteOnClose(handle, true);
            return {};
        }
        if (status != NTSTATUS(0xC0000035L) /* STATUS_OBJECT_NAME_COLLISION */)
            break;
    }
    return ntError(status);
}

// Appends at the handle's own position, so successive calls follow one another. After a failure
// part of the bytes may be written; the temporary is still marked for deletion.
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

std::error_code SaveFile::commit()
{
    const HANDLE handle = handleOf(m_handle);
    // The mark has to go before the rename, or the saved file would vanish at the close. If the
    // process dies between the two, the temporary stays behind under its own name, for
    // removeStaleTemporaries in a later run.
    setDeleteOnClose(handle, false);
    if (FileTesting::beforeRename)
        FileTesting::beforeRename();

    // Renamed by its handle, in its folder, over a former file or a link of that name.
    const std::wstring &name = m_name.native();
    // The structure ends in the name, so the buffer is sized for both. FileNameLength counts bytes
    // without a terminator: a name of 8 units gives 16.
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
        // Marks the temporary for deletion again and closes it. The error comes from status, which
        // discard cannot disturb.
        discard();
        return ntError(status);
    }
    m_temporary.clear();
    // Cleared before closing, whatever the close returns: a later discard would otherwise mark the
    // finished file for deletion, as the handle now belongs to the final name.
    m_handle = nullptr;
    if (!::CloseHandle(handle))
        return lastError();
    return {};
}

// Can be called at any time and repeatedly. The mark is set anew because a commit that failed has
// already taken it back.
void SaveFile::discard()
{
    if (m_handle) {
        setDeleteOnClose(handleOf(m_handle), true);
        ::CloseHandle(handleOf(std::exchange(m_handle, nullptr)));
    }
    m_temporary.clear();
}

// Through the buffer: Windows has no copy between files in the kernel that starts anywhere.
RangeCopier::Result RangeCopier::copy(const InputFile &from, std::int64_t offset,
                                      std::int64_t count, SaveFile &to)
{
    return copyThroughBuffer(from, offset, count, to, {});
}

std::vector<FileStamp> loadedFileStamps()
{
    std::vector<HMODULE> modules(256);
    DWORD needed = 0;
    // needed is in bytes and may exceed what was given: with 8-byte handles, 300 modules need 2400
    // bytes against the 2048 of 256 entries, so the list grows to 300 and is asked for again.
    while (::K32EnumProcessModules(::GetCurrentProcess(), modules.data(),
                                   DWORD(modules.size() * sizeof(HMODULE)), &needed)
           && needed > modules.size() * sizeof(HMODULE))
        modules.resize(needed / sizeof(HMODULE));
    // Drops the unused entries at the end. needed starts at zero, so a call that fails without
    // setting it leaves an empty list.
    modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));

    std::vector<FileStamp> stamps;
    std::array<wchar_t, 32768> path{};
    for (const HMODULE module : modules) {
        const DWORD length = ::GetModuleFileNameW(module, path.data(), DWORD(path.size()));
        // A length equal to the buffer's size means the path was cut short and would name another
        // file or none. Modules that cannot be named, opened or stamped are left out, so the
        // result may be shorter than the list of modules.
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
