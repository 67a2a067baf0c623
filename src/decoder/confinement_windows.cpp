#include "decoder/confinement.h"

#include <qt_windows.h>

std::error_code confine(qint64)
{
    // A fault ends the helper at once with its code, as the job would have it: no debugger is
    // started, no report asked for.
    ::SetUnhandledExceptionFilter([](EXCEPTION_POINTERS *fault) -> LONG {
        ::TerminateProcess(::GetCurrentProcess(), fault->ExceptionRecord->ExceptionCode);
        return EXCEPTION_CONTINUE_SEARCH;
    });
    return {};
}
