#include "app/startarguments.h"
#include "core/platform/loggingrules.h"
#include "core/platform/paths.h"
#include "core/platform/processarguments.h"
#include "core/platform/standardstream.h"
#include "window/choosearchive.h"
#include "window/choosefolder.h"
#include "window/colorscheme.h"
#include "window/mainwindow.h"
#include "window/messagebox.h"
#ifdef Q_OS_WIN
#include "core/platform/dllsearch.h"
#else
#include "core/dragout/dragfolders.h"
#include "core/platform/runfolder.h"
#include "core/platform/sessionbus.h"
#endif

#include <QApplication>
#include <QMessageBox>

#include <chrono>

namespace {

#ifndef Q_OS_WIN
// How long, after the window has closed, the tool waits for a drop target to read more of the
// files it was given, before it removes them.
constexpr std::chrono::seconds DropReadsQuiet(20);
#endif

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // Before Qt loads anything.
    const std::error_code unrestricted = restrictLibrarySearch();
#endif
    readLoggingRulesWithoutTheUsers();
#ifndef Q_OS_WIN
    avoidStartingSessionBus();
#endif
    // The tool's own arguments, read before Qt sees any: Qt gets none of them, so that a file
    // named like one of its options opens as the file it is. On Windows they come from the
    // system's UTF-16 command line, so that any name reaches the tool.
    const StartArguments start = readStartArguments(processArguments(argc, argv));
    const QString text = start.request == StartArguments::Help      ? startHelpText()
                         : start.request == StartArguments::Version ? versionText()
                                                                    : QString();
    // Printed for whoever started the tool: on Windows, a windowed program, into the console
    // of the prompt it was started from; a message box where there is none.
#ifdef Q_OS_WIN
    const bool console = !text.isEmpty() && useParentConsole();
#else
    const bool console = !text.isEmpty() && StandardStream(StandardStream::Output).isOpen();
#endif
    if (console)
        return StandardStream(StandardStream::Output).write(text) ? 1 : 0;

    askForTheSystemColorScheme();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // Making the application object, Qt adds the program folder to the plugin search and looks
    // there for the platform, its theme and the style, folders that extraction refuses there.
    // From here on it searches the one folder its plugins are in, as the embedded qt.conf
    // says: Qt's own, or the program folder, where the Windows zip and the Linux folder put
    // them.
    QCoreApplication::setLibraryPaths({pluginFolder()});
    if (!text.isEmpty()) {
        QMessageBox::information(nullptr, QStringLiteral("Veltrane PC ARC Extractor"), text.trimmed());
        return 0;
    }

    followColorScheme(app, desktopColorScheme());

    WindowMessageBox messageBox;
#ifdef Q_OS_WIN
    if (unrestricted) {
        messageBox.showFailure(nullptr, {unrestricted.value(), systemText(unrestricted) + u'.'});
        return 1;
    }
#endif
#ifndef Q_OS_WIN
    // Runs that ended without removing their folder (killed, say) left it behind.
    RunFolder::removeAbandoned(RunFolder::parentFolder());
    DragFolders dragFolders;
#endif
    int status = 0;
    {
        MainWindow window({
                .chooseArchive = chooseArchive,
                .messageBox = messageBox,
                .programDirectory = programDirectory(),
                .chooseFolder = chooseFolder,
                .decoder = {decoderPath(), DecoderLimits()},
#ifndef Q_OS_WIN
                .drag = {.folders = &dragFolders},
#endif
        });
        window.show();
        window.openArchiveFromArguments(start.files);
        status = app.exec();
    }
#ifndef Q_OS_WIN
    // A file manager may still be copying the files of a drop.
    dragFolders.waitUntilRead(DropReadsQuiet);
#endif
    return status;
}
