#include "core/platform/processarguments.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>
#else
#include <QFile>
#endif

QStringList processArguments([[maybe_unused]] int argc, [[maybe_unused]] char *argv[])
{
    QStringList arguments;
#ifdef Q_OS_WIN
    int count = 0;
    wchar_t **const split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!split)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments << QString::fromWCharArray(split[i]);
    ::LocalFree(split);
#else
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
#endif
    return arguments;
}
