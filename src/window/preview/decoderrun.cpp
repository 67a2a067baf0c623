#include "window/preview/decoderrun.h"

#include "core/preview/entrydevice.h"

namespace {

// The answers that may come for a request of kind: what was recognised, and the results.
bool isRecognition(DecodeRequest::Kind kind, DecodeAnswer::Kind answer)
{
    return answer
            == (kind == DecodeRequest::Kind::Image ? DecodeAnswer::Kind::Recognised
                                                   : DecodeAnswer::Kind::RecognisedSound);
}

bool isResult(DecodeRequest::Kind kind, DecodeAnswer::Kind answer)
{
    if (kind == DecodeRequest::Kind::Image)
        return answer == DecodeAnswer::Kind::Image || answer == DecodeAnswer::Kind::NotAnImage;
    return answer == DecodeAnswer::Kind::Sound || answer == DecodeAnswer::Kind::NotASound;
}

} // namespace

std::variant<DecoderRun, std::error_code>
runDecoder(const DecoderProgram &decoder, const EntryDevice &archive, const DecodeRequest &request,
           std::stop_token stop, const std::function<void(const DecodeAnswer &)> &answered)
{
    DecoderProcess process;
    if (const std::error_code error = process.start(decoder.path, archive.archiveFile(), decoder.limits))
        return error;
    const std::stop_callback kill(stop, [&process] { process.kill(); });
    // Where the helper has gone before it took all of the request, its end tells why.
    process.write(encodeRequest(request));
    process.closeWriteChannel();

    DecoderRun run;
    bool ended = false;
    while (!run.result) {
        std::optional<DecodeAnswer> answer = readAnswer(process, &ended);
        const bool recognition = answer && !run.recognised && isRecognition(request.kind, answer->kind);
        if (!answer || (!recognition && !isResult(request.kind, answer->kind))) {
            // A helper that has said what is no answer is ended here; one that has said all it
            // would keeps the end it comes to.
            if (!ended)
                process.kill();
            break;
        }
        answered(*answer);
        (recognition ? run.recognised : run.result) = std::move(answer);
    }
    run.end = process.waitForEnd();
    return run;
}
