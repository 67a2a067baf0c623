#pragma once

#include "core/platform/filestamp.h"

#include <QString>

#include <optional>
#include <span>
#include <system_error>

// Standard output or standard error of the process, as the console tool writes to them, and the
// window's --help. Text reaches a terminal as its characters (on Windows a console, whatever its
// code page) and anything else, a file or a pipe, as UTF-8 with LF line ends; bytes go as they
// are.
class StandardStream
{
public:
    enum Which { Output, Error };

    // The stream as the process has it now.
    explicit StandardStream(Which which);

    // Whether it leads anywhere: a windowed program that Windows started without a console,
    // or a stream closed by the program's starter, leads nowhere.
    bool isOpen() const;
    // Whether a person reads it: a terminal, or a console window on Windows.
    bool isTerminal() const;
    // The width of that terminal in characters; 0 where it is none.
    int terminalColumns() const;
    // The file it writes into, where it is one.
    std::optional<FileStamp> fileStamp() const;

    std::error_code write(const QString &text);
    std::error_code write(std::span<const char> bytes);

private:
    friend class RangeCopier;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

#ifdef _WIN32
// For a windowed program started from a prompt: where standard output leads nowhere, the
// console of the process that started it becomes its standard output and error. False where
// there is none (started from Explorer or a shortcut).
bool useParentConsole();
#endif
