// Starts the decoder helper as the tool does, on an entry of an archive, and waits, killed as a
// user's tool may be; once the helper has recognised the entry, it prints the helper's
// process number:
//   decoder_parent <decoder> <archive> <offset> <size> <entry name>
#include "core/platform/decoderprocess.h"
#include "core/preview/entrydevice.h"
#include "decode/decodeprotocol.h"
#include "processes.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 6)
        return 2;
    auto entry = EntryDevice::openEntry(arguments[2], std::nullopt, arguments[3], arguments[4]);
    if (!std::holds_alternative<std::unique_ptr<EntryDevice>>(entry))
        return 3;
    const EntryDevice &device = *std::get<std::unique_ptr<EntryDevice>>(entry);
    DecoderProcess decoder;
    if (decoder.start(arguments[1], device.archiveFile(), {}))
        return 4;
    decoder.write(encodeRequest({DecodeRequest::Kind::Image, device.place().range, arguments[5], {}}));
    decoder.closeWriteChannel();
    const std::optional<DecodeAnswer> answer = readAnswer(decoder);
    const std::vector<qint64> helpers = decoderChildren();
    if (!answer || answer->kind != DecodeAnswer::Kind::Recognised || helpers.size() != 1)
        return 5;
    std::printf("%lld\n", static_cast<long long>(helpers.front()));
    std::fflush(stdout);
    while (true)
        QThread::sleep(1);
}
