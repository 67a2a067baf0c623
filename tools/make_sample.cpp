// Writes the sample archive placed next to the built tool, so that a new user's first open
// dialog, which starts in the program directory, has something to open:
//   make_sample <path of sample.arc>
#include "arcwriter.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: make_sample <path of sample.arc>\n";
        return 2;
    }
    const bool written =
            ArcWriter()
                    .entry("readme.txt",
                           "A sample archive of the Veltrane PC ARC Extractor.\r\n"
                           "Extract an entry and find it below the tool's own folder.\r\n")
                    .entry("data\\maps\\forest\\level1.map", QByteArray("MAP1") + QByteArray(252, '\x2A'))
                    .entry("sound\\silence.wav", QByteArray())
                    .entry("textures\\logo.dds", QByteArray("DDS ") + QByteArray(124, '\0'),
                           0x00C0FFEEu, 0x8000, 0x0001)
                    .writeTo(app.arguments()[1]);
    if (!written) {
        QTextStream(stderr) << "cannot write " << app.arguments()[1] << '\n';
        return 1;
    }
    return 0;
}
