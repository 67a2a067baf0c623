#include "platform/paths.h"
#include "window/frmhaupt.h"
#include "window/messagebox.h"
#include "window/opendialog.h"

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
