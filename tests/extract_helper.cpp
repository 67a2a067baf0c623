// Runs one extraction in a process of its own, as the tool runs it from the folder the helper
// is in, for tests that pause it or kill it mid-copy, that run it from a file system of their
// own, and for measuring its peak memory:
//   extract_helper <archive> <"Filename:" text> <"Offset:" text> <"Size:" text> <output folder>
//                  [--pause-mid-copy | --pause-before-rename] [--named-temporary]
// The archive is taken as listed when the helper opens it.
// A pause prints "paused" once the extraction has reached that point (the first bytes copied,
// or the new file named with its temporary name and about to be renamed over the former one)
// and waits until its standard input ends: a test can kill it there, at no race.
// --named-temporary writes under a temporary name as where the system has no unnamed files.
// Exits 0 once the file is written; otherwise prints the message and exits 1.
#include "core/extract/extractor.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#endif

namespace {

void pauseHere()
{
    std::fputs("paused\n", stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // "paused\n" as it is, not with a carriage return added.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool pauseMidCopy = args.removeAll(QStringLiteral("--pause-mid-copy")) > 0;
    const bool pauseBeforeRename = args.removeAll(QStringLiteral("--pause-before-rename")) > 0;
    ExtractionOptions options;
    options.save.namedTemporaryOnly = args.removeAll(QStringLiteral("--named-temporary")) > 0;
    if (args.size() != 6) {
        QTextStream(stderr) << "usage: extract_helper <archive> <name> <offset> <size> "
                               "<output folder> [--pause-mid-copy | --pause-before-rename] "
                               "[--named-temporary]\n";
        return 2;
    }
    if (pauseBeforeRename)
        options.save.beforeRename = pauseHere;
    // Pauses once the first bytes are copied.
    struct PauseMidCopy final : CopySink
    {
        bool paused = false;
        void reached(const CopyPosition &position, const std::stop_token &) override
        {
            if (position.copied > 0 && !std::exchange(paused, true))
                pauseHere();
        }
    } pause;
    const ExtractOutcome outcome =
            Extractor({.archivePath = args[1],
                       .outputFolder = args[5],
                       .programFolder = QCoreApplication::applicationDirPath()},
                      options)
                    .extract({args[2], args[3], args[4]}, {.sink = pauseMidCopy ? &pause : nullptr});
    if (const Failure *failure = std::get_if<Failure>(&outcome)) {
        QTextStream(stderr) << failureMessage(*failure) << '\n';
        return 1;
    }
    return 0;
}
