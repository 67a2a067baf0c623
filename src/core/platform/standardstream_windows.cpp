#include "core/platform/standardstream.h"

#include "core/platform/windowssupport.h"

#include <algorithm>

namespace {

bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode);
}

} // namespace

StandardStream::StandardStream(Which which)
    : m_handle(::GetStdHandle(which == Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE))
{
    if (m_handle == INVALID_HANDLE_VALUE)
        m_handle = nullptr;
}

bool StandardStream::isOpen() const
{
    return m_handle && ::GetFileType(handleOf(m_handle)) != FILE_TYPE_UNKNOWN;
}

bool StandardStream::isTerminal() const
{
    return m_handle && isConsole(handleOf(m_handle));
}

int StandardStream::terminalColumns() const
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!m_handle || !::GetConsoleScreenBufferInfo(handleOf(m_handle), &info))
        return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

std::optional<FileStamp> StandardStream::fileStamp() const
{
    FileStamp stamp;
    if (!m_handle || ::GetFileType(handleOf(m_handle)) != FILE_TYPE_DISK
        || stampOf(handleOf(m_handle), stamp))
        return std::nullopt;
    return stamp;
}

std::error_code StandardStream::write(const QString &text)
{
    if (!isTerminal()) {
        const QByteArray bytes = text.toUtf8();
        return write(std::span(bytes.constData(), std::size_t(bytes.size())));
    }
    // The console takes characters, whatever its code page.
    const wchar_t *from = reinterpret_cast<const wchar_t *>(text.utf16());
    std::size_t left = std::size_t(text.size());
    while (left > 0) {
        const DWORD want = DWORD(std::min<std::size_t>(left, 8192));
        DWORD put = 0;
        if (!::WriteConsoleW(handleOf(m_handle), from, want, &put, nullptr))
            return lastError();
        from += put;
        left -= put;
    }
    return {};
}

std::error_code StandardStream::write(std::span<const char> bytes)
{
    if (!m_handle)
        return {ERROR_INVALID_HANDLE, std::system_category()};
    while (!bytes.empty()) {
        const DWORD want = DWORD(std::min(bytes.size(), MaxTransfer));
        DWORD put = 0;
        if (!::WriteFile(handleOf(m_handle), bytes.data(), want, &put, nullptr))
            return lastError();
        bytes = bytes.subspan(put);
    }
    return {};
}

bool useParentConsole()
{
    if (StandardStream(StandardStream::Output).isOpen())
        return true;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    // The standard handles of a windowed program stay empty after the attach: the console's
    // own output becomes them.
    const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return false;
    ::SetStdHandle(STD_OUTPUT_HANDLE, console);
    ::SetStdHandle(STD_ERROR_HANDLE, console);
    return true;
}
