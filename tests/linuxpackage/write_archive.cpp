// Writes an archive of the files given, each under the entry name before it, for the checks of
// the Linux folder:
//   write_archive <archive> <entry name> <file> [<entry name> <file> ...]
#include "arcwriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 3 || arguments.size() % 2 == 0) {
        QTextStream(stderr) << "usage: write_archive <archive> <entry name> <file> ...\n";
        return 2;
    }
    ArcWriter writer;
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        QFile file(arguments[i + 1]);
        if (!file.open(QIODevice::ReadOnly)) {
            QTextStream(stderr) << "cannot read " << arguments[i + 1] << '\n';
            return 1;
        }
        writer.entry(arguments[i].toLatin1(), file.readAll());
    }
    if (!writer.writeTo(arguments[0])) {
        QTextStream(stderr) << "cannot write " << arguments[0] << '\n';
        return 1;
    }
    return 0;
}
