/*
 * Each data row's system call runs in a forked child that first confines itself, and the errno it
 * ended with travels back to the test as the child's exit status. The rows' functions therefore
 * run after confine() and report by return value, while the QTest checks stay in the parent. A
 * true result from confine() means it failed, which the last test expects when it is given a wrong
 * parent.
 */
#include "decoder/confinement.h"

#include <QTest>

#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using Call = int (*)(int parent, int pipeEnd);
// QTest keeps column values in QVariant. Only a lambda without captures converts to this pointer,
// so a row gets its outside values through the two parameters.
Q_DECLARE_METATYPE(Call)

// What the decoder helper can still do once it has confined itself, each tried in a process of
// its own that confines itself as the helper does.
class tst_Confinement final : public QObject
{
    Q_OBJECT

private slots:
    void callsOnceConfined_data();
    void callsOnceConfined();
    void confinedOnlyUnderItsParent();
};

namespace {

// The errno a call failed with; 0 where it did what it was asked.
int failure(bool done)
{
    return done ? 0 : errno;
}

} // namespace

void tst_Confinement::callsOnceConfined_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("error");  // 0: allowed

    QTest::newRow("open a file: refused")
            << Call([](int, int) { return failure(::open("/etc/hostname", O_RDONLY) >= 0); }) << EACCES;
    // O_TMPFILE makes a file without a name, so nothing stays in /tmp even if the call succeeds.
    QTest::newRow("make a file: refused") << Call([](int, int) {
        return failure(::open("/tmp", O_TMPFILE | O_RDWR, 0600) >= 0);
    }) << EACCES;
    QTest::newRow("make a socket: refused")
            << Call([](int, int) { return failure(::socket(AF_UNIX, SOCK_STREAM, 0) >= 0); }) << EPERM;
    QTest::newRow("start a process: refused") << Call([](int, int) {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        return failure(child > 0);
    }) << EPERM;
    QTest::newRow("run a program: refused") << Call([](int, int) {
        char *const arguments[] = {const_cast<char *>("true"), nullptr};
        // execv() returns only on failure; had it succeeded, the exit status 0 of the new program
        // would not match EPERM.
        return failure(::execv("/bin/true", arguments) == 0);
    }) << EPERM;
    // Signal 0 checks permission and delivers nothing.
    QTest::newRow("signal the tool: refused")
            << Call([](int parent, int) { return failure(::kill(parent, 0) == 0); }) << EPERM;
    QTest::newRow("trace the tool: refused") << Call([](int parent, int) {
        return failure(::ptrace(PTRACE_ATTACH, parent, nullptr, nullptr) == 0);
    }) << EPERM;
    QTest::newRow("read and write what it was given: allowed") << Call([](int, int pipeEnd) {
        char byte = 0;
        // The read end is taken to be the descriptor just below the write end, such as 5 and 6.
        return failure(::write(pipeEnd, "x", 1) == 1 && ::read(pipeEnd - 1, &byte, 1) == 1 && byte == 'x');
    }) << 0;
    QTest::newRow("take 64 MiB: allowed") << Call([](int, int) {
        void *memory = ::mmap(nullptr, 64 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Touching the last byte, index 67108863, shows the memory can be used and not just
        // reserved.
        if (memory != MAP_FAILED)
            static_cast<char *>(memory)[(64 << 20) - 1] = 1;
        return failure(memory != MAP_FAILED);
    }) << 0;
    QTest::newRow("run a thread: allowed") << Call([](int, int) {
        bool ran = false;
        std::thread([&ran] { ran = true; }).join();
        return failure(ran);
    }) << 0;
    QTest::newRow("raise a signal on itself: allowed") << Call([](int, int) {
        // By default SIGUSR1 would end the child before it could report.
        std::signal(SIGUSR1, SIG_IGN);
        return failure(::raise(SIGUSR1) == 0);
    }) << 0;
}

void tst_Confinement::callsOnceConfined()
{
    QFETCH(Call, call);
    QFETCH(int, error);

    int ends[2];
    QVERIFY(::pipe(ends) == 0);
    // Taken before the fork, since getpid() in the child gives the child's own number.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // 255 is kept for a failed confine(), apart from the errno values expected here.
        if (confine(parent))
            ::_exit(255);
        ::_exit(call(parent, ends[1]) & 0xFF);
    }
    ::close(ends[0]);
    ::close(ends[1]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to compare.
    QVERIFY2(WIFEXITED(status), qPrintable(QString::number(status)));
    QVERIFY2(WEXITSTATUS(status) != 255, "it could not confine itself");
    QCOMPARE(WEXITSTATUS(status), error);
}

// A helper whose parent is not the tool that started it (the tool has ended, and it went to
// another) does not go on.
void tst_Confinement::confinedOnlyUnderItsParent()
{
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The sense is turned round: exit status 0 means confine() refused the wrong parent.
    if (child == 0)
        ::_exit(confine(::getppid() + 1) ? 0 : 1);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_GUILESS_MAIN(tst_Confinement)
#include "tst_confinement.moc"
