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

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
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
    const ExtractOutcome outcome = extractEntry(
            {.places = {.archivePath = args[1], .outputFolder = args[5], .programFolder = args[5]},
             .fileNameText = args[2],
             .offsetText = args[3],
             .sizeText = args[4]},
            progress);
    if (const Failure *failure = std::get_if<Failure>(&outcome)) {
        QTextStream(stderr) << failureMessage(*failure) << '\n';
        return 1;
    }
    return 0;
}
