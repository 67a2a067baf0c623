#include "platform/paths.h"
#include "window/frmhaupt.h"
#include "window/messagebox.h"
#include "window/opendialog.h"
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

    FileOpenDialog openDialog;
    CriticalMessageBox messageBox;
#ifdef Q_OS_WIN
    if (unrestricted) {
        messageBox.showFailure(nullptr, systemFailure(unrestricted));
        return 1;
    }
#endif
    frmHaupt window({openDialog, messageBox, programDirectory()});
    window.show();
    return app.exec();
}
