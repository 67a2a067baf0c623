#include "window/colorscheme.h"

#include "window/desktopsettings.h"

#include <QStandardPaths>

void askForTheSystemColorScheme()
{
    // The desktop's settings are read once the application runs.
}

ColorScheme desktopColorScheme()
{
    // The portal says what the desktop's own setting is (GNOME's, KDE's); where it says nothing
    // (Xfce, MATE), the GTK theme the desktop has set tells, as GTK programs read it.
    if (const std::optional<uint> portal = readPortalColorScheme()) {
        if (const ColorScheme scheme = portalColorScheme(*portal); scheme != ColorScheme::Unknown)
            return scheme;
    }
    if (const QString theme = qEnvironmentVariable("GTK_THEME"); !theme.isEmpty())
        return gtkThemeColorScheme(theme);
    if (const std::optional<QByteArray> settings = readXSettings()) {
        if (const std::optional<QString> theme = xsettingsText(*settings, "Net/ThemeName"))
            return gtkThemeColorScheme(*theme);
    }
    return gtkSettingsColorScheme(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}
