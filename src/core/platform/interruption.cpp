#include "core/platform/interruption.h"

#include <atomic>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#endif

namespace {

// Lock-free, and so safe in a signal handler.
std::atomic<bool> noted = false;
static_assert(std::atomic<bool>::is_always_lock_free);

#ifdef _WIN32
// Runs on a thread of its own, which the system starts for it.
BOOL WINAPI noteInterruption(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    // The second one goes on to the system's handler, which ends the process.
    return !noted.exchange(true);
}
#else
void noteInterruption(int)
{
    noted = true;
}
#endif

} // namespace

void catchInterruption()
{
#ifdef _WIN32
    ::SetConsoleCtrlHandler(noteInterruption, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = noteInterruption;
    sigemptyset(&action.sa_mask);
    // The handler goes after the first one: the second meets the system's default.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
#endif
}

bool interrupted()
{
    return noted;
}
