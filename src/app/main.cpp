#include "platform/paths.h"
#include "window/choosearchive.h"
#include "window/choosefolder.h"
#include "window/frmhaupt.h"
#include "window/messagebox.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    WindowMessageBox messageBox;
    frmHaupt window({
            .chooseArchive = chooseArchive,
            .messageBox = messageBox,
            .programDirectory = programDirectory(),
            .chooseFolder = chooseFolder,
    });
    window.show();
    return app.exec();
}
