#include "window/windowplacement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

qint64 area(const QRect &rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

} // namespace

QRect windowFrame(QSize wanted, QSize minimum, const QRect &mainFrame, const QRect &keepClear,
                  const QRect &available, int cascade, int step)
{
    const QSize size = wanted.expandedTo(minimum).boundedTo(available.size());
    const int shift = cascade * step;
    const int farLeft = available.left();
    const int farRight = std::max(farLeft, available.right() + 1 - size.width());
    const int bottom = available.bottom() + 1;

    const int top = available.top();
    const int freeHeight = available.height() - size.height();
    const int first = std::clamp(mainFrame.top(), top, top + freeHeight);
    // Where the screen leaves less room than a few steps, a window lower down is shorter.
    const int room = std::max(freeHeight, available.height() / 4);
    const int y = top + (first - top + shift) % (room + 1);
    const int height = std::min(size.height(), bottom - y);

    const QRect right(std::clamp(mainFrame.right() + 1 + shift, farLeft, farRight), y,
                      size.width(), height);
    const QRect left(std::clamp(mainFrame.left() - size.width() - shift, farLeft, farRight), y,
                     size.width(), height);
    const int roomRight = available.right() - mainFrame.right();
    const int roomLeft = mainFrame.left() - available.left();
    if (roomRight >= size.width())
        return right;
    if (roomLeft >= size.width())
        return left;

    // Narrower beside the main window, covering none of it; or at its width below the fields,
    // the steps of a cascade within the upper half of the room there.
    struct Candidate
    {
        QRect frame;
        bool largeEnough;
    };
    std::vector<Candidate> candidates = {{right, true}, {left, true}};
    const int narrowRight = std::min(roomRight, size.width());
    const int narrowLeft = std::min(roomLeft, size.width());
    candidates.push_back({{mainFrame.right() + 1, y, narrowRight, height},
                          narrowRight >= size.width() / 2});
    candidates.push_back({{mainFrame.left() - narrowLeft, y, narrowLeft, height},
                          narrowLeft >= size.width() / 2});
    const int belowFields = std::max(keepClear.bottom() + 1, top);
    const int roomBelow = bottom - belowFields;
    if (roomBelow > 0) {
        const int lowerY = belowFields + shift % std::max(1, roomBelow / 2);
        const int lowerHeight = std::min(size.height(), bottom - lowerY);
        for (const QRect &beside : {right, left}) {
            candidates.push_back({{beside.left(), lowerY, beside.width(), lowerHeight},
                                  lowerHeight >= std::min(size.height(), roomBelow) / 2});
        }
    }

    // The one that covers least of the main window, then the largest, among those that leave
    // the fields clear and are large enough; failing that, among those that leave them clear.
    for (const bool needLargeEnough : {true, false}) {
        std::optional<QRect> best;
        for (const Candidate &candidate : candidates) {
            const QRect &frame = candidate.frame;
            if (frame.isEmpty() || frame.intersects(keepClear)
                || frame.width() < minimum.width() || frame.height() < minimum.height()
                || (needLargeEnough && !candidate.largeEnough))
                continue;
            const auto rank = [&mainFrame](const QRect &rect) {
                return std::pair(area(rect.intersected(mainFrame)), -area(rect));
            };
            if (!best || rank(frame) < rank(*best))
                best = frame;
        }
        if (best)
            return *best;
    }
    return right;
}

void placeWindow(QWidget &window, const QWidget &mainWindow, const QRect &keepClear, int cascade)
{
    // The window's frame is not known before it is shown: it is taken to be the main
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
    const QRect place = windowFrame(window.size().grownBy(frame),
                                    window.minimumSizeHint().grownBy(frame), mainFrame, keepClear,
                                    available, cascade, titleBar);
    window.resize(place.size().shrunkBy(frame));
    // A window's position is that of its frame.
    window.move(place.topLeft());
}
