/*
 * Looks up processes through the system's own tables, /proc on Linux and process handles and
 * snapshots on Windows, and tells whether the decoder's limits can be tested here. Both limit
 * checks rest on one test for Wine; the memory limit also depends on how the program was built.
 */
#include "processes.h"

#include "core/platform/decoderprocess.h"

#include <QString>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <tlhelp32.h>
#else
#include <QDir>
#include <QFile>

#include <unistd.h>
#endif

bool processRuns(qint64 pid)
{
#ifdef Q_OS_WIN
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return false;
    // A wait of 0 ms returns at once: a timeout means that the process has not ended.
    const bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return runs;
#else
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The state follows the name in parentheses; Z: it has ended, and waits to be reaped.
    const QByteArray fields = stat.readAll();
    // The last parenthesis counts, as a name may hold some itself. Without one, -1 + 2 gives 1,
    // which the check for state > 1 turns down.
    const qsizetype state = fields.lastIndexOf(')') + 2;
    return state > 1 && state < fields.size() && fields[state] != 'Z';
#endif
}

std::vector<qint64> decoderChildren()
{
    std::vector<qint64> found;
#ifdef Q_OS_WIN
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID == ::GetCurrentProcessId()
            && QString::fromWCharArray(entry.szExeFile).compare(QStringLiteral("veltrane-decoder.exe"),
                                                                  Qt::CaseInsensitive) == 0)
            found.push_back(entry.th32ProcessID);
    }
    ::CloseHandle(snapshot);
#else
    const QString self = QString::number(::getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // Names in /proc that are no number, such as "self", convert to 0 and are skipped; a
        // process may also end between the listing and the opening.
        if (pid.toLongLong() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name cut to 15 characters.
        const QByteArray fields = stat.readAll();
        const qsizetype close = fields.lastIndexOf(')');
        // From "812 (veltrane-decode) S 790 ..." this makes "S", "790" and so on, so after[1] is
        // the parent's number.
        const QList<QByteArray> after = fields.mid(close + 2).split(' ');
        if (fields.contains("(veltrane-decode)") && after.size() > 1 && after[1] == self.toLatin1())
            found.push_back(pid.toLongLong());
    }
#endif
    return found;
}

namespace {

bool underWine()
{
#ifdef Q_OS_WIN
    // Wine's ntdll exports this function; that of Windows does not.
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace

bool decoderMemoryLimitHolds()
{
    return DecoderMemoryLimited && !underWine();
}

bool decoderTimeLimitHolds()
{
    return !underWine();
}
