#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a window that the main window opens goes (a preview, the index, the help): the
// rectangle of its frame, of wanted size at most and of minimum size at least, within available
// (the screen's area less its panels). Beside mainFrame, the main window's frame, at its top, where the screen has room for
// it: right of it, else left of it, as far out as the screen allows. Else where it covers least
// of the main window, and never keepClear, the main window's six fields with their labels:
// narrower beside it, where that leaves half its width, or at its width, below the fields.
// cascade, how many such windows are open before it, moves it that many steps down and
// outwards; down, it starts again at the top once it would leave the screen, and where the
// screen has no room for a few steps, it gets shorter instead; outwards, it stops at the
// screen's edge.
QRect windowFrame(QSize wanted, QSize minimum, const QRect &mainFrame, const QRect &keepClear,
                  const QRect &available, int cascade, int step);

// Gives window, not shown yet, the place windowFrame() tells beside mainWindow on its screen,
// clear of keepClear (in the screen's coordinates), one title bar a step.
void placeWindow(QWidget &window, const QWidget &mainWindow, const QRect &keepClear, int cascade);
