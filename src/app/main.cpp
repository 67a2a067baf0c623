#include "platform/paths.h"
#include "window/choosearchive.h"
#include "window/frmhaupt.h"
#include "window/messagebox.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    CriticalMessageBox messageBox;
    frmHaupt window({chooseArchive, messageBox, programDirectory()});
    window.show();
    return app.exec();
}
