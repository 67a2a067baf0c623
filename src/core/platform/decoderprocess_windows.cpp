#include "core/platform/decoderprocess.h"

#include "core/platform/pipedevice.h"
#include "core/platform/windowssupport.h"

#include <QDir>

#include <array>
#include <vector>

namespace {

// The user's token with every privilege but the one to walk folders taken out, the
// administrators' group kept only to deny, at low integrity: no file, key or process of the
// user's can be written to from it. None where the system makes none (Wine, an older Windows):
// the job object alone limits the helper then.
HANDLE restrictedToken()
{
    HANDLE own = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(),
                            TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT,
                            &own))
        return nullptr;
    std::array<BYTE, SECURITY_MAX_SID_SIZE> administrators{};
    DWORD size = DWORD(administrators.size());
    SID_AND_ATTRIBUTES denied{administrators.data(), 0};
    HANDLE restricted = nullptr;
    const bool made =
            ::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators.data(), &size)
            && ::CreateRestrictedToken(own, DISABLE_MAX_PRIVILEGE, 1, &denied, 0, nullptr, 0,
                                       nullptr, &restricted);
    ::CloseHandle(own);
    if (!made)
        return nullptr;
    std::array<BYTE, SECURITY_MAX_SID_SIZE> low{};
    size = DWORD(low.size());
    TOKEN_MANDATORY_LABEL label{{low.data(), SE_GROUP_INTEGRITY}};
    if (!::CreateWellKnownSid(WinLowLabelSid, nullptr, low.data(), &size)
        || !::SetTokenInformation(restricted, TokenIntegrityLevel, &label,
                                  DWORD(sizeof label + ::GetLengthSid(low.data())))) {
        ::CloseHandle(restricted);
        return nullptr;
    }
    return restricted;
}

// A job of one process, killed when its last handle, the tool's, closes: at most limits'
// memory and processor time, no process of its own, none of the user's windows, clipboard or
// settings. Its messages, the limits it met among them, go to port.
HANDLE limitedJob(const DecoderLimits &limits, HANDLE port)
{
    const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION extended{};
    JOBOBJECT_BASIC_LIMIT_INFORMATION &basic = extended.BasicLimitInformation;
    basic.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_PROCESS_TIME
            | JOB_OBJECT_LIMIT_ACTIVE_PROCESS | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE
            | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    basic.ActiveProcessLimit = 1;
    // In units of 100 ns.
    basic.PerProcessUserTimeLimit.QuadPart = LONGLONG(limits.processorSeconds) * 10'000'000;
    extended.ProcessMemoryLimit = SIZE_T(limits.memoryBytes);
    JOBOBJECT_BASIC_UI_RESTRICTIONS userInterface{
            JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_DISPLAYSETTINGS
            | JOB_OBJECT_UILIMIT_EXITWINDOWS | JOB_OBJECT_UILIMIT_GLOBALATOMS
            | JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_READCLIPBOARD
            | JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS | JOB_OBJECT_UILIMIT_WRITECLIPBOARD};
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT messages{job, port};
    if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &extended, sizeof extended)
        || !::SetInformationJobObject(job, JobObjectBasicUIRestrictions, &userInterface, sizeof userInterface)
        || !::SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &messages,
                                      sizeof messages)) {
        ::CloseHandle(job);
        return nullptr;
    }
    return job;
}

// The handles the helper is given, inheritable, each the helper's alone; closed with it.
class GivenHandles
{
public:
    GivenHandles() = default;
    ~GivenHandles()
    {
        for (HANDLE handle : m_handles)
            ::CloseHandle(handle);
    }
    GivenHandles(const GivenHandles &) = delete;
    GivenHandles &operator=(const GivenHandles &) = delete;

    // A handle of its own to what handle is, with access; null where it cannot be made.
    HANDLE give(HANDLE handle, DWORD access)
    {
        HANDLE given = nullptr;
        if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &given,
                               access, TRUE, 0))
            return nullptr;
        m_handles.push_back(given);
        return given;
    }
    const std::vector<HANDLE> &handles() const { return m_handles; }

private:
    std::vector<HANDLE> m_handles;
};

} // namespace

DecoderProcess::DecoderProcess() = default;

DecoderProcess::~DecoderProcess()
{
    if (m_process) {
        kill();
        waitForEnd();
    }
}

std::error_code DecoderProcess::start(const QString &program, const InputFile &archive,
                                      const DecoderLimits &limits)
{
    m_limits = limits;
    HANDLE requestsRead = nullptr;
    HANDLE requestsWrite = nullptr;
    HANDLE answersRead = nullptr;
    HANDLE answersWrite = nullptr;
    if (!::CreatePipe(&requestsRead, &requestsWrite, nullptr, 0))
        return lastError();
    m_requests = std::make_unique<PipeDevice>(requestsWrite, QIODevice::WriteOnly);
    // The pixels come in fewer, larger parts through a pipe that holds 1 MiB.
    if (!::CreatePipe(&answersRead, &answersWrite, nullptr, 1 << 20)) {
        const std::error_code error = lastError();
        ::CloseHandle(requestsRead);
        m_requests.reset();
        return error;
    }
    m_answers = std::make_unique<PipeDevice>(answersRead, QIODevice::ReadOnly);

    // The helper's ends of the pipes, the archive for reading and the standard error, where the
    // tool has one, are the only handles it gets.
    GivenHandles given;
    const HANDLE input = given.give(requestsRead, GENERIC_READ);
    const HANDLE output = given.give(answersWrite, GENERIC_WRITE);
    const HANDLE file = given.give(archive.nativeHandle(), GENERIC_READ);
    ::CloseHandle(requestsRead);
    ::CloseHandle(answersWrite);
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    const HANDLE errors = error && error != INVALID_HANDLE_VALUE
            ? given.give(error, GENERIC_WRITE)
            : nullptr;
    if (!input || !output || !file) {
        const std::error_code failure = lastError();
        m_requests.reset();
        m_answers.reset();
        return failure;
    }

    SIZE_T listSize = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> list(listSize);
    auto *attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = errors;
    startup.lpAttributeList = attributes;
    std::vector<HANDLE> inherited = given.handles();
    std::wstring commandLine = L"\"" + QDir::toNativeSeparators(program).toStdWString() + L"\" "
            + std::to_wstring(reinterpret_cast<quintptr>(file)) + L" "
            + std::to_wstring(::GetCurrentProcessId());

    const HANDLE port = ::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    const HANDLE job = port ? limitedJob(limits, port) : nullptr;
    if (!job || !::InitializeProcThreadAttributeList(attributes, 1, 0, &listSize)
        || !::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                        inherited.data(), inherited.size() * sizeof(HANDLE),
                                        nullptr, nullptr)) {
        const std::error_code failure = lastError();
        if (port)
            ::CloseHandle(port);
        m_requests.reset();
        m_answers.reset();
        return failure;
    }
    m_job = job;
    m_jobEvents = port;

    // Suspended until the job holds it: it runs no instruction outside the job's limits.
    const DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT;
    PROCESS_INFORMATION started{};
    const std::wstring path = QDir::toNativeSeparators(program).toStdWString();
    const HANDLE token = restrictedToken();
    bool created = token
            && ::CreateProcessAsUserW(token, path.c_str(), commandLine.data(), nullptr, nullptr,
                                      TRUE, flags, nullptr, nullptr, &startup.StartupInfo, &started);
    if (!created)
        created = ::CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                                   nullptr, nullptr, &startup.StartupInfo, &started);
    const std::error_code failure = created ? std::error_code() : lastError();
    if (token)
        ::CloseHandle(token);
    ::DeleteProcThreadAttributeList(attributes);
    if (created && !::AssignProcessToJobObject(job, started.hProcess)) {
        const std::error_code notAssigned = lastError();
        ::TerminateProcess(started.hProcess, 1);
        ::CloseHandle(started.hThread);
        ::CloseHandle(started.hProcess);
        created = false;
        ::SetLastError(DWORD(notAssigned.value()));
    }
    if (!created) {
        const std::error_code notStarted = failure ? failure : lastError();
        closeIfOpen(m_job);
        closeIfOpen(m_jobEvents);
        m_requests.reset();
        m_answers.reset();
        return notStarted;
    }
    ::ResumeThread(started.hThread);
    ::CloseHandle(started.hThread);
    m_process = started.hProcess;
    m_running = true;
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    return {};
}

void DecoderProcess::kill()
{
    const std::lock_guard lock(m_mutex);
    if (!m_running)
        return;
    m_killed = true;
    ::TerminateJobObject(handleOf(m_job), 1);
}

DecoderEnd DecoderProcess::waitForEnd()
{
    ::WaitForSingleObject(handleOf(m_process), INFINITE);
    DWORD code = 0;
    {
        const std::lock_guard lock(m_mutex);
        ::GetExitCodeProcess(handleOf(m_process), &code);
        m_running = false;
    }
    // The limits the job met, as it told its port before the process ended.
    bool outOfMemory = false;
    bool outOfTime = false;
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED data = nullptr;
    while (::GetQueuedCompletionStatus(handleOf(m_jobEvents), &message, &key, &data, 0)) {
        outOfMemory = outOfMemory || message == JOB_OBJECT_MSG_PROCESS_MEMORY_LIMIT;
        outOfTime = outOfTime || message == JOB_OBJECT_MSG_END_OF_PROCESS_TIME;
    }
    closeIfOpen(m_process);
    closeIfOpen(m_job);
    closeIfOpen(m_jobEvents);
    m_requests.reset();
    m_answers.reset();
    QIODevice::close();

    const int number = int(code);
    if (outOfTime || code == ERROR_NOT_ENOUGH_QUOTA)
        return {DecoderEnd::Kind::OutOfTime, number};
    if (m_killed)
        return {DecoderEnd::Kind::Killed, number};
    if (outOfMemory || number == DecoderOutOfMemory)
        return {DecoderEnd::Kind::OutOfMemory, number};
    // An exception's code, as an NTSTATUS of an error.
    if ((code & 0xC0000000) == 0xC0000000)
        return {DecoderEnd::Kind::Crashed, number};
    return {DecoderEnd::Kind::Exited, number};
}
