#include "core/platform/decoderprocess.h"

#include "core/platform/paths.h"
#include "core/platform/pipedevice.h"
#include "core/platform/posixsupport.h"

#include <QByteArray>

#include <array>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

// Where the helper finds the archive: the descriptor after its standard ones.
constexpr int ArchiveDescriptor = 3;

std::error_code spawnError(int number)
{
    return {number, std::system_category()};
}

// The limits of the process pid: its data, its processor time (SIGXCPU at the limit, SIGKILL a
// second later) and no core file, which would be written where the tool runs.
std::error_code limit(pid_t pid, const DecoderLimits &limits)
{
    const auto set = [pid](__rlimit_resource resource, rlim_t soft, rlim_t hard) {
        const rlimit value{soft, hard};
        return ::prlimit(pid, resource, &value, nullptr) == 0;
    };
    const rlim_t seconds = rlim_t(limits.processorSeconds);
    if ((DecoderMemoryLimited && !set(RLIMIT_DATA, rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes)))
        || !set(RLIMIT_CPU, seconds, seconds + 1) || !set(RLIMIT_CORE, 0, 0))
        return lastError();
    return {};
}

} // namespace

DecoderProcess::DecoderProcess() = default;

DecoderProcess::~DecoderProcess()
{
    if (m_pid > 0) {
        kill();
        waitForEnd();
    }
}

std::error_code DecoderProcess::start(const QString &program, const InputFile &archive,
                                      const DecoderLimits &limits)
{
    m_limits = limits;
    std::array<int, 2> requests{-1, -1};
    std::array<int, 2> answers{-1, -1};
    if (::pipe2(requests.data(), O_CLOEXEC) != 0)
        return lastError();
    if (::pipe2(answers.data(), O_CLOEXEC) != 0) {
        const std::error_code error = lastError();
        closeIfOpen(requests[0]);
        closeIfOpen(requests[1]);
        return error;
    }

    // The helper gets its two pipes, the archive and the standard error; no other descriptor,
    // every signal at its default and none blocked.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, requests[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, answers[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, archive.nativeHandle(), ArchiveDescriptor);
    posix_spawn_file_actions_addclosefrom_np(&actions, ArchiveDescriptor + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    sigfillset(&mask);
    posix_spawnattr_setsigdefault(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray path = fileSystemPath(program).native().c_str();
    const QByteArray descriptor = QByteArray::number(ArchiveDescriptor);
    const QByteArray parent = QByteArray::number(::getpid());
    std::array<char *, 4> arguments{const_cast<char *>(path.constData()),
                                    const_cast<char *>(descriptor.constData()),
                                    const_cast<char *>(parent.constData()), nullptr};
    pid_t pid = -1;
    const int spawned =
            ::posix_spawn(&pid, path.constData(), &actions, &attributes, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    closeIfOpen(requests[0]);
    closeIfOpen(answers[1]);
    if (spawned != 0) {
        closeIfOpen(requests[1]);
        closeIfOpen(answers[0]);
        return spawnError(spawned);
    }
    m_pid = pid;
    m_running = true;
    // The pixels come in fewer, larger parts where the system lets the pipe hold 1 MiB.
    ::fcntl(answers[0], F_SETPIPE_SZ, 1 << 20);
    m_requests = std::make_unique<PipeDevice>(requests[1], QIODevice::WriteOnly);
    m_answers = std::make_unique<PipeDevice>(answers[0], QIODevice::ReadOnly);

    // The helper reads nothing of the entry before its request comes, which is written only
    // once the limits hold.
    if (const std::error_code error = limit(pid, limits)) {
        kill();
        waitForEnd();
        return error;
    }
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    return {};
}

void DecoderProcess::kill()
{
    const std::lock_guard lock(m_mutex);
    if (!m_running)
        return;
    m_killed = true;
    ::kill(m_pid, SIGKILL);
}

DecoderEnd DecoderProcess::waitForEnd()
{
    // The process stays, a zombie, until its end is taken below: kill() meanwhile meets it and
    // no other process that might be given its number.
    siginfo_t info{};
    while (::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    int status = 0;
    rusage usage{};
    {
        const std::lock_guard lock(m_mutex);
        while (::wait4(m_pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        m_running = false;
        m_pid = -1;
    }
    m_requests.reset();
    m_answers.reset();
    QIODevice::close();

    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        return {code == DecoderOutOfMemory ? DecoderEnd::Kind::OutOfMemory : DecoderEnd::Kind::Exited,
                code};
    }
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (m_killed && signal == SIGKILL)
        return {DecoderEnd::Kind::Killed, signal};
    const double seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (signal == SIGXCPU || (signal == SIGKILL && seconds >= m_limits.processorSeconds))
        return {DecoderEnd::Kind::OutOfTime, signal};
    return {DecoderEnd::Kind::Crashed, signal};
}
