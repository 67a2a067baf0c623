#include "window/preview/previewplacement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

QRect previewFrame(QSize wanted, const QRect &mainFrame, const QRect &available, int cascade,
                   int step)
{
    const QSize size = wanted.boundedTo(available.size());
    const int roomRight = available.right() - mainFrame.right();
    const int roomLeft = mainFrame.left() - available.left();
    const bool right = roomRight >= size.width()
            || (roomLeft < size.width() && roomRight >= roomLeft);
    const int shift = cascade * step;
    const int farLeft = available.left();
    const int farRight = available.right() + 1 - size.width();
    const int x = right ? std::min(mainFrame.right() + 1 + shift, farRight)
                        : std::max(mainFrame.left() - size.width() - shift, farLeft);

    const int top = available.top();
    const int freeHeight = available.height() - size.height();
    const int first = std::clamp(mainFrame.top(), top, top + freeHeight);
    // Where the screen leaves less room than a few steps, a preview lower down is shorter.
    const int room = std::max(freeHeight, available.height() / 4);
    const int y = top + (first - top + shift) % (room + 1);
    const int height = std::min(size.height(), available.bottom() + 1 - y);
    return {std::clamp(x, farLeft, std::max(farLeft, farRight)), y, size.width(), height};
}

void placePreview(QWidget &preview, const QWidget &mainWindow, int cascade)
{
    // The preview's frame is not known before it is shown: it is taken to be the main
    // window's. Without a window manager there is none.
    const QRect mainFrame = mainWindow.frameGeometry();
    const QRect mainClient = mainWindow.geometry();
    const QMargins frame(mainClient.left() - mainFrame.left(), mainClient.top() - mainFrame.top(),
                         mainFrame.right() - mainClient.right(),
                         mainFrame.bottom() - mainClient.bottom());
    const int titleBar = frame.top() > 0
            ? frame.top()
            : mainWindow.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QRect available = mainWindow.screen()->availableGeometry();
    const QRect place = previewFrame(preview.size().grownBy(frame), mainFrame, available, cascade,
                                     titleBar);
    preview.resize(place.size().shrunkBy(frame));
    // A window's position is that of its frame.
    preview.move(place.topLeft());
}
