// Writes an archive as large as the format allows, laid out as a game's (gameArchive): 32767
// entries in 2000 folders, 75 MiB, for trying the tool by hand:
//   make_large <path of the archive>
#include "gamearchive.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: make_large <path of the archive>\n";
        return 2;
    }
    if (!gameArchive(32767, 50, 40).writeTo(app.arguments()[1])) {
        QTextStream(stderr) << "cannot write " << app.arguments()[1] << '\n';
        return 1;
    }
    return 0;
}
