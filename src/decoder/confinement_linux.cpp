#include "decoder/confinement.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::error_code lastError()
{
    return {errno, std::system_category()};
}

// Every file system access that Landlock can refuse, of those the kernel knows (abi).
__u64 fileSystemAccess(long abi)
{
    __u64 access = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE
            | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR
            | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE
            | LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR
            | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK
            | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK
            | LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2)
        access |= LANDLOCK_ACCESS_FS_REFER;
    return access;
}

// A ruleset of no rules: no path may be opened, made or removed.
std::error_code refuseEveryPath()
{
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0,
                               LANDLOCK_CREATE_RULESET_VERSION);
    // A kernel without Landlock, or with it turned off: the system calls below refuse the
    // opening of files alone.
    if (abi < 0)
        return errno == ENOSYS || errno == EOPNOTSUPP ? std::error_code() : lastError();
    landlock_ruleset_attr attributes{};
    attributes.handled_access_fs = fileSystemAccess(abi);
    const long ruleset = ::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0);
    if (ruleset < 0)
        return lastError();
    const long restricted = ::syscall(SYS_landlock_restrict_self, ruleset, 0);
    const std::error_code error = restricted == 0 ? std::error_code() : lastError();
    ::close(int(ruleset));
    return error;
}

// That argument index of a call compares with a (of SCMP_CMP_MASKED_EQ: the mask, and b the
// value): what libseccomp's SCMP_A0 and the like say in C.
scmp_arg_cmp argument(unsigned index, scmp_compare compare, scmp_datum_t a, scmp_datum_t b = 0)
{
    return {index, compare, a, b};
}

// What the helper does once it has started: reads and writes what it was given, maps memory,
// runs threads and waits on them, tells the time, and signals itself (abort()). Every other
// call fails with EPERM, opening a file with EACCES as where the file system refuses it.
std::error_code allowOnlyDecoding()
{
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter)
        return std::make_error_code(std::errc::not_enough_memory);
    // The first failure, as seccomp's functions give it: the error's number, negated.
    int failed = 0;
    const auto add = [&](uint32_t action, int call, auto... conditions) {
        if (failed == 0)
            failed = ::seccomp_rule_add(filter, action, call, sizeof...(conditions), conditions...);
    };
    for (int call : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(preadv),
                     SCMP_SYS(write), SCMP_SYS(writev), SCMP_SYS(lseek), SCMP_SYS(close),
                     SCMP_SYS(fstat), SCMP_SYS(fcntl), SCMP_SYS(brk), SCMP_SYS(mmap),
                     SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect), SCMP_SYS(madvise),
                     SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq),
                     SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(rt_sigaction),
                     SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack),
                     SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(clock_gettime),
                     SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(nanosleep),
                     SCMP_SYS(clock_nanosleep), SCMP_SYS(sched_yield),
                     SCMP_SYS(sched_getaffinity), SCMP_SYS(getrandom), SCMP_SYS(getrlimit),
                     SCMP_SYS(sysinfo), SCMP_SYS(uname), SCMP_SYS(restart_syscall)})
        add(SCMP_ACT_ALLOW, call);
    const pid_t self = ::getpid();
    // Threads, but no other process.
    add(SCMP_ACT_ALLOW, SCMP_SYS(clone), argument(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    // glibc makes threads with clone where it finds no clone3, whose flags a filter cannot see.
    add(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
    // Pipes of its own, which reach nothing outside it: the sanitizers see whether memory can
    // be read by writing it into one.
    add(SCMP_ACT_ALLOW, SCMP_SYS(pipe));
    add(SCMP_ACT_ALLOW, SCMP_SYS(pipe2));
    // Signals to itself alone.
    add(SCMP_ACT_ALLOW, SCMP_SYS(kill), argument(0, SCMP_CMP_EQ, scmp_datum_t(self)));
    add(SCMP_ACT_ALLOW, SCMP_SYS(tgkill), argument(0, SCMP_CMP_EQ, scmp_datum_t(self)));
    // The status of a descriptor, not of a path: what fstat() calls.
    add(SCMP_ACT_ALLOW, SCMP_SYS(newfstatat), argument(3, SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
    // Whether the standard error is a terminal, but nothing put into one.
    add(SCMP_ACT_ALLOW, SCMP_SYS(ioctl), argument(1, SCMP_CMP_EQ, TCGETS));
    // Its limits read, not raised.
    add(SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), argument(2, SCMP_CMP_EQ, 0));
    // A thread's name, which Qt gives its threads.
    add(SCMP_ACT_ALLOW, SCMP_SYS(prctl), argument(0, SCMP_CMP_EQ, PR_SET_NAME));
    for (int call : {SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(openat2), SCMP_SYS(creat)})
        add(SCMP_ACT_ERRNO(EACCES), call);
    if (failed == 0)
        failed = ::seccomp_load(filter);
    ::seccomp_release(filter);
    return failed == 0 ? std::error_code() : std::error_code(-failed, std::system_category());
}

} // namespace

std::error_code confine(qint64 toolProcess)
{
    // Ended with the tool; where the tool ended before this took hold, the helper's parent is
    // another process already.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return lastError();
    if (::getppid() != pid_t(toolProcess))
        return std::make_error_code(std::errc::no_such_process);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return lastError();
    if (const std::error_code error = refuseEveryPath())
        return error;
    return allowOnlyDecoding();
}
