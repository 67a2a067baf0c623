/*
 * Works with file times for tests that change files behind the tool's back: one function puts a
 * modification time back, the other stamps a file and then rewrites a probe file beside it until
 * the clock behind change times has moved on.
 */
#include "ondisk.h"

#include "core/platform/inputfile.h"
#include "core/platform/paths.h"

#include <QDeadlineTimer>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

bool setModified(const QString &path, std::int64_t modified)
{
#ifdef Q_OS_WIN
    const HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()),
                                      FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // FILETIME takes the 64-bit time as two halves, the low 32 bits first.
    const FILETIME time{DWORD(modified & 0xFFFFFFFF), DWORD(std::uint64_t(modified) >> 32)};
    const bool set = ::SetFileTime(file, nullptr, nullptr, &time);
    ::CloseHandle(file);
    return set;
#else
    // UTIME_OMIT leaves the access time alone. The nanoseconds are split: 1'500'000'000 becomes 1
    // s and 500'000'000 ns.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {modified / 1'000'000'000, modified % 1'000'000'000}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
#endif
}

bool waitForChangeTimeToPass(const QString &path, FileStamp &stamp)
{
    const auto stampAt = [](const QString &file, FileStamp &into) {
        InputFile input;
        return !input.open(fileSystemPath(file)) && !input.stamp(into);
    };
    if (!stampAt(path, stamp))
        return false;
    // A file changed now shows the time a change gets now.
    const QString probe = path + QStringLiteral(".probe");
    const QDeadlineTimer deadline(10000);
    bool passed = false;
    while (!passed && !deadline.hasExpired()) {
        // The file is closed before it is stamped, so that the buffered byte is written by then;
        // the comma makes that step count as true.
        QFile file(probe);
        FileStamp now;
        passed = file.open(QIODevice::WriteOnly) && file.write("x", 1) == 1 && (file.close(), true)
                && stampAt(probe, now) && now.changed > stamp.changed;
    }
    QFile::remove(probe);
    return passed;
}
