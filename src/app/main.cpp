#include "core/platform/paths.h"
#include "window/choosearchive.h"
#include "window/choosefolder.h"
#include "window/colorscheme.h"
#include "window/mainwindow.h"
#include "window/messagebox.h"
#ifdef Q_OS_WIN
#include "core/platform/dllsearch.h"
#else
#include "core/platform/sessionbus.h"
#endif

#include <QApplication>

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
    askForTheSystemColorScheme();
    QApplication app(argc, argv);
    // Making the application object, Qt adds the program folder to the plugin search and looks
    // there for the platform, its theme and the style, folders that extraction refuses there.
    // From here on it searches the one folder its plugins are in, as the embedded qt.conf
    // says: Qt's own, or the program folder, where the Windows zip and the Linux folder put
    // them.
    QCoreApplication::setLibraryPaths({pluginFolder()});

    followColorScheme(app, desktopColorScheme());

    WindowMessageBox messageBox;
#ifdef Q_OS_WIN
    if (unrestricted) {
        messageBox.showFailure(nullptr, {unrestricted.value(), systemText(unrestricted) + u'.'});
        return 1;
    }
#endif
    MainWindow window({
            .chooseArchive = chooseArchive,
            .messageBox = messageBox,
            .programDirectory = programDirectory(),
            .chooseFolder = chooseFolder,
            .decoder = {decoderPath(), DecoderLimits()},
    });
    window.show();
    // Qt has taken out the options it reads itself (-style and the like). On Windows the
    // arguments come from the system's UTF-16 command line, so that any name reaches the tool.
    window.openArchiveFromArguments(QCoreApplication::arguments().mid(1));
    return app.exec();
}
