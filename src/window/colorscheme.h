#pragma once

#include <QPalette>

class QApplication;

// The colours the desktop asks programs to use.
enum class ColorScheme { Unknown, Light, Dark };

// Before the application object is made: asks the window system to follow the system's colours
// where it does so only when asked (on Windows the windows platform's darkmode=2, unless the
// platform is chosen otherwise).
void askForTheSystemColorScheme();

// What the desktop prefers, where the window system does not say it with its palette: on Linux
// the desktop portal's colour scheme (org.freedesktop.appearance color-scheme), else the GTK
// theme the desktop sets (GTK_THEME, the X settings' Net/ThemeName, GTK 3's settings.ini) when
// its name says dark, as in "Adwaita-dark". Unknown on Windows, whose platform says it.
ColorScheme desktopColorScheme();

// Dark colours for the Fusion style, with the contrast of its light ones.
QPalette darkPalette();

// Follows the desktop's colours: where the palette the window system gives is light and desktop
// is dark, or where it is dark but meant for the windowsvista style (which draws light whatever
// the palette), with the Fusion style and darkPalette(); a dark palette of the window system's
// own for another style stays.
void followColorScheme(QApplication &app, ColorScheme desktop);
