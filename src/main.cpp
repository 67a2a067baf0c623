/*
 * Builds the dialogs before the window that is given them, so they outlive it, then runs Qt's
 * event loop.
 */
#include "platform/messagebox.h"
#include "platform/opendialog.h"
#include "platform/paths.h"
#include "window/frmhaupt.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    FileOpenDialog openDialog;
    CriticalMessageBox messageBox;
    frmHaupt window({openDialog, messageBox, programDirectory()});
    window.show();
    return app.exec();
}
