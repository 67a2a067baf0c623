// Runs one extraction in a process of its own, for tests that kill it mid-copy and for
// measuring its peak memory:
//   extract_helper <archive> <"Filename:" text> <"Offset:" text> <"Size:" text> <program dir>
// Exits 0 once the file is written; otherwise prints the message and exits 1.
#include "extract/extraction.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        QTextStream(stderr) << "usage: extract_helper <archive> <name> <offset> <size> <program dir>\n";
        return 2;
    }
    const std::optional<Failure> failure = extractEntry({args[1], args[2], args[3], args[4], args[5]});
    if (failure) {
        QTextStream(stderr) << failureMessage(*failure) << '\n';
        return 1;
    }
    return 0;
}
