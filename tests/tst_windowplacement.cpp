/*
 * A table of cases feeds one check of the free function windowFrame, which gets a wanted and a
 * minimum size, the main window's frame, its fields, the available screen area and a cascade
 * number. Each row gives the exact frame expected. The fields are derived from the main frame
 * rather than listed, so the expected positions below them depend on the offsets in fieldsOf. Two
 * general rules, staying on the screen and off the fields, are checked for every row as well.
 */
#include "window/windowplacement.h"

#include <QTest>

// Where a window the main window opens goes: beside the main window, within the screen,
// cascaded; where there is no room beside it, where it covers least, never over the fields.
class tst_WindowPlacement final : public QObject
{
    Q_OBJECT

private slots:
    void windowFrame_data();
    void windowFrame();
};

namespace {

// The fields and their labels of a main window whose frame is mainFrame, as the window
// lays them out: the right half of it, below the count.
QRect fieldsOf(const QRect &mainFrame)
{
    // The fields end 80 + 150 = 230 below the frame's top, which is where the expected y values
    // come from: 310 for a main window at 80, 260 for one at 30. Changing these numbers shifts
    // those rows.
    return {mainFrame.left() + 240, mainFrame.top() + 80, 230, 150};
}

} // namespace

void tst_WindowPlacement::windowFrame_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<int>("cascade");
    QTest::addColumn<QRect>("frame");

    const QSize Small(150, 140);
    const QRect wide(0, 0, 1920, 1040);
    const QSize wanted(700, 650);
    QTest::newRow("room on the right: beside it, at its top")
            << wanted << Small << QRect(100, 80, 480, 500) << wide << 0 << QRect(580, 80, 700, 650);
    QTest::newRow("the second: one step down and further out")
            << wanted << Small << QRect(100, 80, 480, 500) << wide << 1 << QRect(610, 110, 700, 650);
    QTest::newRow("room on the left only") << wanted << Small << QRect(1300, 80, 480, 500) << wide << 0
                                           << QRect(600, 80, 700, 650);
    QTest::newRow("the second on the left: further left")
            << wanted << Small << QRect(1300, 80, 480, 500) << wide << 1 << QRect(570, 110, 700, 650);
    QTest::newRow("low on the screen: up as far as it must")
            << wanted << Small << QRect(100, 700, 480, 300) << wide << 0 << QRect(580, 390, 700, 650);
    QTest::newRow("the main window on another screen: on this one")
            << wanted << Small << QRect(-1500, 80, 480, 500) << wide << 0 << QRect(0, 80, 700, 650);
    // The main window spans 700 to 1180, leaving 700 on the left and 740 on the right. The right
    // side wins, and the width shrinks from 1000 to 740.
    QTest::newRow("too wide for either side: narrower on the side with more room")
            << QSize(1000, 650) << Small << QRect(700, 80, 480, 500) << wide << 0
            << QRect(1180, 80, 740, 650);
    // The same 740 on the right is not taken for a width of 1728. The window keeps its size,
    // starts at the fields' lower edge, 310, and ends at the screen's right edge: 1920 - 1728 =
    // 192.
    QTest::newRow("the index window, nearly as wide as the screen: below the fields")
            << QSize(1728, 600) << Small << QRect(700, 80, 480, 500) << wide << 0
            << QRect(192, 310, 1728, 600);

    QTest::newRow("wider at its smallest than it asks for: at its smallest")
            << QSize(720, 600) << QSize(767, 200) << QRect(100, 80, 480, 500) << wide << 0
            << QRect(580, 80, 767, 600);
    // The 740 beside the main window is less than the minimum of 800. Below the fields, the right
    // edge of the screen gives x = 920 and overlaps the main window's columns by 260; the left
    // edge would overlap them by 300.
    QTest::newRow("narrower beside it than it can be: below the fields, covering least")
            << QSize(1000, 650) << QSize(800, 200) << QRect(700, 80, 480, 500) << wide << 0
            << QRect(920, 310, 1000, 650);

    // 1600 × 1200 at a scale of 2, with a panel at the top.
    const QRect small(0, 30, 800, 570);
    QTest::newRow("no room beside it: at its width below the fields")
            << wanted << Small << QRect(100, 30, 480, 500) << small << 0 << QRect(100, 260, 700, 340);
    QTest::newRow("taller than the screen, no room beside it: below the fields, shorter")
            << QSize(700, 900) << Small << QRect(0, 30, 480, 500) << small << 0 << QRect(100, 260, 700, 340);
    QTest::newRow("wider than the screen: as wide as it is, below the fields")
            << QSize(1000, 400) << Small << QRect(200, 30, 480, 500) << small << 0 << QRect(0, 260, 800, 340);
    // Two steps of 30 move the top from 260 to 320, and the height shrinks to the 280 left above
    // the screen's bottom at 600. The x stays at 100, unlike the cascade beside the main window,
    // which also moves sideways.
    QTest::newRow("cascaded below the fields: a step down, shorter")
            << QSize(700, 400) << Small << QRect(0, 30, 480, 500) << small << 2 << QRect(100, 320, 700, 280);
    // Six steps would put the top at 440 and leave a height of 160. The cascade has started over
    // by then, 10 below the fields' edge, although 160 is still more than the minimum of 140.
    QTest::newRow("cascaded past the room below the fields: again from its top")
            << QSize(700, 400) << Small << QRect(0, 30, 480, 500) << small << 6 << QRect(100, 270, 700, 330);
    QTest::newRow("the main window filling the screen: below the fields")
            << wanted << Small << QRect(0, 30, 800, 570) << small << 0 << QRect(100, 260, 700, 340);
    // Only 340 is left below the fields, less than the minimum height of 400, so the 320 wide
    // strip on the right is used at the screen's full height of 570.
    QTest::newRow("shorter below the fields than it can be: narrower beside it")
            << wanted << QSize(150, 400) << QRect(0, 30, 480, 500) << small << 0
            << QRect(480, 30, 320, 570);
}

void tst_WindowPlacement::windowFrame()
{
    QFETCH(QSize, wanted);
    QFETCH(QSize, minimum);
    QFETCH(QRect, mainFrame);
    QFETCH(QRect, available);
    QFETCH(int, cascade);
    QFETCH(QRect, frame);

    const QRect fields = fieldsOf(mainFrame);
    // The leading :: is needed because the test method of the same name hides the free function.
    // The last argument is the cascade step of 30 that the table's numbers assume.
    const QRect placed =
            ::windowFrame(wanted, minimum, mainFrame, fields, available, cascade, 30);
    QCOMPARE(placed, frame);
    QVERIFY(available.contains(placed));
    // Touching is allowed: a frame starting at y = 310 does not intersect fields whose last row of
    // pixels is 309.
    QVERIFY(!placed.intersects(fields));
}

QTEST_GUILESS_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"
