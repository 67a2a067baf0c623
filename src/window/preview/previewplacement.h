#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Where a preview window goes on the screen: the rectangle of its frame, of wanted size at
// most, within available (the screen's area less its panels), beside mainFrame, the main
// window's frame, at its top: right of it where there is room, else left of it, else on the
// side with more room, as far out as the screen allows. cascade, how many previews are open
// before it, moves it that many steps down and outwards; down, it starts again at the top of
// the screen once it would leave it, and where the screen has no room for a few steps, it
// gets shorter instead; outwards, it stops at the screen's edge.
QRect previewFrame(QSize wanted, const QRect &mainFrame, const QRect &available, int cascade,
                   int step);

// Gives preview, a window not shown yet, the place previewFrame() tells beside mainWindow on
// its screen, one title bar a step.
void placePreview(QWidget &preview, const QWidget &mainWindow, int cascade);
