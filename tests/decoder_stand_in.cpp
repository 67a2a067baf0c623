// A decoder helper that misbehaves as the entry's name says, for the tests of what the tool
// does then. Started as the tool starts veltrane-decoder, it reads the request from its
// standard input. Asked for a sound where the name ends in ".wav", or for an image where it
// does not, it does as the name (after its leading backslash) starts with:
//   crash        recognises a PNG of 37 × 23 pixels or a WAV sound, then crashes;
//   silent       ends without an answer;
//   garbage      answers what is no answer, and waits to be killed;
//   huge         answers an image larger than the tool takes, and waits to be killed;
//   unconfined   ends as a helper that could not limit itself;
//   wait         waits, and answers nothing, until it is killed.
// Asked for the other, it answers that the entry is no image, or no sound.
#include "core/platform/decoderprocess.h"
#include "core/platform/pipedevice.h"
#include "decode/decodeprotocol.h"

#include <QByteArray>
#include <QThread>

#include <csignal>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

[[noreturn]] void waitToBeKilled()
{
    while (true)
        QThread::sleep(1);
}

} // namespace

int main()
{
    PipeDevice requests(PipeDevice::standardInput(), QIODevice::ReadOnly);
    PipeDevice answers(PipeDevice::standardOutput(), QIODevice::WriteOnly);
    const std::optional<DecodeRequest> request = readRequest(requests);
    if (!request)
        return DecoderMisused;
    const QString name = request->entryName.mid(request->entryName.startsWith(u'\\') ? 1 : 0);
    const bool sound = request->kind == DecodeRequest::Kind::Sound;
    if (name.endsWith(QStringLiteral(".wav")) != sound)
        return (sound ? writeNotASound(answers) : writeNotAnImage(answers)) ? DecoderAnswered
                                                                            : DecoderMisused;
    if (name.startsWith(QStringLiteral("crash"))) {
        if (sound) {
            AudioPreview told;
            told.codec = QStringLiteral("WAV, 16-bit PCM");
            told.sampleRate = 22050;
            told.channels = 1;
            writeRecognisedSound(answers, told);
        } else {
            ImagePreview told;
            told.format = "png";
            told.size = QSize(37, 23);
            writeRecognised(answers, told);
        }
#ifdef Q_OS_WIN
        // Ends as the helper does on a fault, with its code.
        ::SetUnhandledExceptionFilter([](EXCEPTION_POINTERS *fault) -> LONG {
            ::TerminateProcess(::GetCurrentProcess(), fault->ExceptionRecord->ExceptionCode);
            return EXCEPTION_CONTINUE_SEARCH;
        });
        ::RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
#else
        std::raise(SIGSEGV);
#endif
    }
    if (name.startsWith(QStringLiteral("garbage"))) {
        answers.write(QByteArray("\x07 no answer", 11));
        waitToBeKilled();
    }
    if (name.startsWith(QStringLiteral("huge"))) {
        // An image answer whose pixels would take 64 GiB.
        QByteArray answer(1, char(DecodeAnswer::Kind::Image));
        answer.append(QByteArray(4, '\0'));                       // no format name
        answer.append(QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8));  // no size
        answer.append(QByteArray(4, '\0'));                       // no problem
        answer.append(QByteArray(4, '\0'));                       // no read error
        answer.append(QByteArray("\x04\0\0\0", 4));               // Format_RGB32
        answer.append(QByteArray("\0\0\2\0\0\0\2\0", 8));          // 131072 × 131072
        answer.append(QByteArray(4, '\0'));                       // no colours
        answers.write(answer);
        waitToBeKilled();
    }
    if (name.startsWith(QStringLiteral("unconfined")))
        return DecoderUnconfined;
    if (name.startsWith(QStringLiteral("wait")))
        waitToBeKilled();
    return DecoderAnswered;
}
