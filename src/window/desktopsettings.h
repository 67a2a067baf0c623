#pragma once

#include "window/colorscheme.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// What the settings of a Linux desktop say of its colours, one source at a time. None of them
// starts anything: where no session bus or X server runs, they say nothing.

// The desktop portal's org.freedesktop.appearance color-scheme, as it gives it: 1 prefers dark,
// 2 light, 0 (or anything else) says nothing.
ColorScheme portalColorScheme(uint value);
// That setting asked of the portal on the session bus; none where it gives none.
std::optional<uint> readPortalColorScheme();

// A GTK theme is dark where its name says so, as GTK and Qt read it: "Adwaita-dark",
// "Adwaita:dark" (GTK_THEME's variant), "Greybird_dark"; else light. Unknown for no name.
ColorScheme gtkThemeColorScheme(const QString &theme);

// The string setting name of the X settings (the XSETTINGS property its manager publishes);
// none where the property does not hold it, is cut short or is not of that format.
std::optional<QString> xsettingsText(QByteArrayView settings, QByteArrayView name);
// The X settings' property of the X server the application runs on; none without one.
std::optional<QByteArray> readXSettings();

// GTK 3's theme as its settings.ini in folder says it: gtk-application-prefer-dark-theme, else
// gtk-theme-name.
ColorScheme gtkSettingsColorScheme(const QString &folder);
