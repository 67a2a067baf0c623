// Decodes sounds as the portable zip's veltrane.exe decodes them, for the zip's check: copied
// into the unpacked zip's folder and started there, it has the veltrane-decoder.exe beside it
// decode them, with libsndfile.dll and Qt's DLLs from that folder alone, as a preview does. Each
// file is made the one entry of an archive and decoded through the helper.
//   audio_probe <sound file>...
// Prints the default sound output, then each file's name, codec, rate, channels and length as
// decoded; exits 1 when one cannot be decoded.
#include "arcwriter.h"
#include "core/platform/decoderprocess.h"
#include "core/platform/paths.h"
#include "core/preview/entrydevice.h"
#include "decode/audiolength.h"
#include "decode/audiopreview.h"
#include "decode/decodeprotocol.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setLibraryPaths({QCoreApplication::applicationDirPath()});
    QTextStream out(stdout);
    const QAudioDevice output = QMediaDevices::defaultAudioOutput();
    out << "output: " << (output.isNull() ? u"none"_s : output.description()) << '\n';
    QTemporaryDir dir;
    int status = 0;
    for (const QString &path : app.arguments().mid(1)) {
        out << QFileInfo(path).fileName() << ": ";
        QFile file(path);
        const QString archive = dir.filePath(u"probe.arc"_s);
        if (!file.open(QIODevice::ReadOnly)
            || !ArcWriter().entry("sound", file.readAll()).writeTo(archive)) {
            out << "not read\n";
            status = 1;
            continue;
        }
        auto entry = EntryDevice::openEntry(archive, std::nullopt, u"88"_s,
                                            QString::number(file.size()));
        if (const Failure *failure = std::get_if<Failure>(&entry)) {
            out << failure->description << '\n';
            status = 1;
            continue;
        }
        const EntryDevice &archiveEntry = *std::get<std::unique_ptr<EntryDevice>>(entry);
        std::optional<AudioPreview> sound;
        DecoderProcess decoder;
        if (!decoder.start(decoderPath(), archiveEntry.archiveFile(), {})) {
            decoder.write(encodeRequest({DecodeRequest::Kind::Sound, archiveEntry.place().range,
                                         QFileInfo(path).fileName(), {}}));
            decoder.closeWriteChannel();
            while (std::optional<DecodeAnswer> answer = readAnswer(decoder)) {
                if (answer->kind == DecodeAnswer::Kind::Sound)
                    sound = answer->sound;
            }
            decoder.waitForEnd();
        }
        if (!sound || sound->playableFrames() == 0) {
            out << "not decoded" << (sound ? u": "_s + sound->problem : QString()) << '\n';
            status = 1;
            continue;
        }
        out << sound->codec << ", " << sound->sampleRate << " Hz, " << sound->channels
            << " channels, " << audioLength(sound->playableFrames(), sound->sampleRate) << '\n';
    }
    return status;
}
