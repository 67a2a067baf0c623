#include "core/platform/standardstream.h"

#include "core/platform/posixsupport.h"

#include <fcntl.h>
#include <sys/ioctl.h>

StandardStream::StandardStream(Which which)
    : m_fd(which == Output ? STDOUT_FILENO : STDERR_FILENO)
{
}

bool StandardStream::isOpen() const
{
    return ::fcntl(m_fd, F_GETFD) != -1;
}

bool StandardStream::isTerminal() const
{
    return ::isatty(m_fd) == 1;
}

int StandardStream::terminalColumns() const
{
    winsize size{};
    return isTerminal() && ::ioctl(m_fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

std::optional<FileStamp> StandardStream::fileStamp() const
{
    struct stat status {};
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return stampOf(status);
}

std::error_code StandardStream::write(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return write(std::span(bytes.constData(), std::size_t(bytes.size())));
}

std::error_code StandardStream::write(std::span<const char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(m_fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        bytes = bytes.subspan(std::size_t(put));
    }
    return {};
}
