// The decoder helper, veltrane-decoder: decodes one entry for a preview of the tool, in a
// process of its own under the limits the tool and it put on it, and ends. Started by the tool
// alone:
//   veltrane-decoder <archive handle> <tool's process number>
// It reads its request from its standard input and writes its answers to its standard output;
// the archive is the handle it was given, open for reading. It opens no file once it has
// loaded its libraries and plugins.
#include "core/platform/decoderprocess.h"
#include "core/platform/loggingrules.h"
#include "core/platform/paths.h"
#include "core/platform/pipedevice.h"
#include "decode/decodeservice.h"
#include "decode/imagepreview.h"
#include "decoder/allocationwatch.h"
#include "decoder/confinement.h"
#ifdef Q_OS_WIN
#include "core/platform/dllsearch.h"
#endif

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace {

// The archive's handle as the tool wrote it on the command line: its number.
NativeHandle archiveHandle(qint64 number)
{
#ifdef Q_OS_WIN
    return reinterpret_cast<NativeHandle>(quintptr(number));
#else
    return NativeHandle(number);
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    watchAllocations();
#ifdef Q_OS_WIN
    // Before Qt loads anything.
    if (restrictLibrarySearch())
        return DecoderUnconfined;
#endif
    readLoggingRulesWithoutTheUsers();
    bool handleRead = false;
    bool toolRead = false;
    const qint64 handle = argc == 3 ? QByteArray(argv[1]).toLongLong(&handleRead) : 0;
    const qint64 tool = argc == 3 ? QByteArray(argv[2]).toLongLong(&toolRead) : 0;
    if (!handleRead || !toolRead) {
        std::fputs("veltrane-decoder decodes previews for the Veltrane PC ARC Extractor, which "
                   "starts it.\n",
                   stderr);
        return DecoderMisused;
    }

    // An allocation that failed in C++ and that nothing caught is the memory limit met: Qt's
    // containers throw, and the readers catch nothing.
    std::set_terminate([] {
        if (const std::exception_ptr thrown = std::current_exception()) {
            try {
                std::rethrow_exception(thrown);
            } catch (const std::bad_alloc &) {
                std::_Exit(DecoderOutOfMemory);
            } catch (...) {
            }
        }
        std::abort();
    });
    QCoreApplication app(argc, argv);
    QCoreApplication::setLibraryPaths({pluginFolder()});
    prepareImageReaders();
    if (const std::error_code error = confine(tool)) {
        std::fprintf(stderr, "veltrane-decoder: it cannot limit itself: %s\n",
                     error.message().c_str());
        return DecoderUnconfined;
    }
    PipeDevice requests(PipeDevice::standardInput(), QIODevice::ReadOnly);
    PipeDevice answers(PipeDevice::standardOutput(), QIODevice::WriteOnly);
    const DecoderStatus status = serveDecodeRequest(requests, answers, archiveHandle(handle));
    // At once, without taking apart what the libraries made: the tool waits for the end.
    std::_Exit(status == DecoderAnswered && allocationFailed() ? DecoderOutOfMemory : status);
}
