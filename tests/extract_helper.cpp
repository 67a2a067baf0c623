// Runs one extraction in a process of its own, for tests that kill it mid-copy and for
// measuring its peak memory:
//   extract_helper <archive> <"Filename:" text> <"Offset:" text> <"Size:" text> <program dir>
//                  [--pause-mid-copy]
// With --pause-mid-copy it prints "copying" once the first bytes are copied and waits until
// its standard input ends: a test can then kill it in the middle of the copy, at no race.
// Exits 0 once the file is written; otherwise prints the message and exits 1.
#include "extract/extraction.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
#ifdef Q_OS_WIN
    // What it prints is read byte for byte: no CR before the LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    QStringList args = app.arguments();
    const bool pause = args.removeAll(QStringLiteral("--pause-mid-copy")) > 0;
    if (args.size() != 6) {
        QTextStream(stderr) << "usage: extract_helper <archive> <name> <offset> <size> "
                               "<program dir> [--pause-mid-copy]\n";
        return 2;
    }
    bool paused = false;
    const CopyProgress progress = [&](qint64, qint64) {
        if (pause && !paused) {
            paused = true;
            std::fputs("copying\n", stdout);
            std::fflush(stdout);
            while (std::fgetc(stdin) != EOF) {
            }
        }
        return true;
    };
    const std::optional<Failure> failure =
            extractEntry({args[1], args[2], args[3], args[4], args[5]}, progress);
    if (failure) {
        QTextStream(stderr) << failureMessage(*failure) << '\n';
        return 1;
    }
    return 0;
}
