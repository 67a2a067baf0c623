#include "window/colorscheme.h"

void askForTheSystemColorScheme()
{
    // The windows platform follows the system's dark mode, with a dark palette and dark title
    // bars, only when asked; a platform chosen otherwise is left as it is.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:darkmode=2");
}

ColorScheme desktopColorScheme()
{
    // Its palette says it.
    return ColorScheme::Unknown;
}
