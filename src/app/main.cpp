#include "platform/paths.h"
#include "window/choosearchive.h"
#include "window/choosefolder.h"
#include "window/frmhaupt.h"
#include "window/messagebox.h"
#ifdef Q_OS_WIN
#include "platform/dllsearch.h"
#endif

#include <QApplication>

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // Before Qt loads anything.
    const std::error_code unrestricted = restrictLibrarySearch();
#endif
    QApplication app(argc, argv);

    WindowMessageBox messageBox;
#ifdef Q_OS_WIN
    if (unrestricted) {
        messageBox.showFailure(nullptr, systemFailure(unrestricted, QString()));
        return 1;
    }
#endif
    frmHaupt window({
            .chooseArchive = chooseArchive,
            .messageBox = messageBox,
            .programDirectory = programDirectory(),
            .chooseFolder = chooseFolder,
    });
    window.show();
    return app.exec();
}
