// Starts a Windows program the way Explorer does, in its own folder, waits until it shows its
// window, leaves the window up for two seconds, closes it as a user would and waits for the
// program to end:
//   start_and_close <program> <title of its window> [<argument> <start of the title of the
//                   window it opens>]
// With an argument, the program is started with it, as "Open with" starts it with a file; once
// its window is up, it is sent End, Home and Enter, as a user in the list, which has the focus
// once an archive is listed, selects its first row and previews that entry, and a window whose title starts with the second title
// must come up.
// Exits 0 when the program showed that window first (and the second, if asked for) and ended
// with status 0 once it was closed; otherwise says what happened instead and exits 1. Uses
// nothing but the system, so that it runs with no folder on the DLL path.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// The first visible window of a process, or with wanted set, the first of that title, or of a
// title that starts with it where asked.
struct WindowSearch
{
    DWORD process;
    const wchar_t *wanted = nullptr;
    bool titleStart = false;
    HWND found = nullptr;
    wchar_t title[256] = {};
};

BOOL CALLBACK visitWindow(HWND window, LPARAM data)
{
    WindowSearch &search = *reinterpret_cast<WindowSearch *>(data);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process != search.process || !::IsWindowVisible(window))
        return TRUE;
    ::GetWindowTextW(window, search.title, int(std::size(search.title)));
    if (search.wanted
        && (search.titleStart ? std::wcsncmp(search.wanted, search.title, std::wcslen(search.wanted))
                              : std::wcscmp(search.wanted, search.title))
                != 0)
        return TRUE;
    search.found = window;
    return FALSE;
}

// Waits up to a minute, for a loaded machine, until the search finds a window; false when the
// process ended first or none came.
bool waitForWindow(HANDLE process, WindowSearch &search)
{
    for (int tick = 0; tick < 600 && !search.found; ++tick) {
        if (::WaitForSingleObject(process, 100) == WAIT_OBJECT_0)
            return false;
        ::EnumWindows(visitWindow, reinterpret_cast<LPARAM>(&search));
    }
    return search.found;
}

// A key pressed and released, as the keyboard sends it.
void pressKey(HWND window, UINT key)
{
    const LPARAM scanCode = LPARAM(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    ::PostMessageW(window, WM_KEYDOWN, key, scanCode | 1);
    ::PostMessageW(window, WM_KEYUP, key, scanCode | 1 | LPARAM(0xC0000000));
}

DWORD exitStatus(HANDLE process)
{
    DWORD status = 0;
    ::GetExitCodeProcess(process, &status);
    return status;
}

// Ends the program once what it did instead has been said.
int endProgram(HANDLE process)
{
    ::TerminateProcess(process, 1);
    return 1;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 3 && argc != 5) {
        std::fwprintf(stderr, L"usage: start_and_close <program> <title of its window> "
                              L"[<argument> <start of the title of the window it opens>]\n");
        return 2;
    }
    const std::wstring program = argv[1];
    const std::wstring title = argv[2];
    const std::wstring folder = program.substr(0, program.find_last_of(L"\\/") + 1);
    std::wstring commandLine = L"\"" + program + L"\"";
    if (argc == 5)
        commandLine += L" \"" + std::wstring(argv[3]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                          nullptr, folder.empty() ? nullptr : folder.c_str(), &startup,
                          &started)) {
        std::fwprintf(stderr, L"Cannot start %ls: error %lu\n", program.c_str(), ::GetLastError());
        return 1;
    }
    const HANDLE process = started.hProcess;

    WindowSearch search{started.dwProcessId};
    if (!waitForWindow(process, search)) {
        if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
            std::fwprintf(stderr, L"It ended with status 0x%lX before it showed a window\n",
                          exitStatus(process));
            return 1;
        }
        std::fwprintf(stderr, L"It showed no window within a minute\n");
        return endProgram(process);
    }
    if (title != search.title) {
        std::fwprintf(stderr, L"Its first window is \"%ls\", not \"%ls\"\n", search.title,
                      title.c_str());
        return endProgram(process);
    }
    if (argc == 5) {
        // The list has the focus once the archive is listed.
        for (const UINT key : {VK_END, VK_HOME, VK_RETURN})
            pressKey(search.found, key);
        WindowSearch opened{started.dwProcessId, argv[4], true};
        if (!waitForWindow(process, opened)) {
            std::fwprintf(stderr, L"Started with \"%ls\", it showed no window \"%ls...\"\n",
                          argv[3], argv[4]);
            return endProgram(process);
        }
    }
    if (::WaitForSingleObject(process, 2000) == WAIT_OBJECT_0) {
        std::fwprintf(stderr, L"It ended with status 0x%lX while its window was up\n",
                      exitStatus(process));
        return 1;
    }
    ::PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process, 30000) != WAIT_OBJECT_0) {
        std::fwprintf(stderr, L"It did not end within 30 s of its window being closed\n");
        return endProgram(process);
    }
    const DWORD status = exitStatus(process);
    std::fwprintf(stderr, L"It showed \"%ls\" and, closed, ended with status 0x%lX\n",
                  search.title, status);
    return status == 0 ? 0 : 1;
}
