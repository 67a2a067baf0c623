#include "window/preview/previewplacement.h"

#include <QTest>

// Where a preview window goes: beside the main window, within the screen, cascaded.
class tst_PreviewPlacement final : public QObject
{
    Q_OBJECT

private slots:
    void previewFrame_data();
    void previewFrame();
};

void tst_PreviewPlacement::previewFrame_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<int>("cascade");
    QTest::addColumn<QRect>("frame");

    const QRect wide(0, 0, 1920, 1040);
    const QSize wanted(700, 650);
    QTest::newRow("room on the right: beside it, at its top")
            << wanted << QRect(100, 80, 480, 500) << wide << 0 << QRect(580, 80, 700, 650);
    QTest::newRow("the second: one step down and further out")
            << wanted << QRect(100, 80, 480, 500) << wide << 1 << QRect(610, 110, 700, 650);
    QTest::newRow("room on the left only") << wanted << QRect(1300, 80, 480, 500) << wide << 0
                                           << QRect(600, 80, 700, 650);
    QTest::newRow("the second on the left: further left")
            << wanted << QRect(1300, 80, 480, 500) << wide << 1 << QRect(570, 110, 700, 650);
    QTest::newRow("low on the screen: up as far as it must")
            << wanted << QRect(100, 700, 480, 300) << wide << 0 << QRect(580, 390, 700, 650);

    // 1600 × 1200 at a scale of 2, with a panel at the top.
    const QRect small(0, 30, 800, 570);
    QTest::newRow("no room beside it: the side with more, at the screen's edge")
            << wanted << QRect(0, 30, 480, 500) << small << 0 << QRect(100, 30, 700, 570);
    QTest::newRow("taller than the screen: as tall as it is")
            << QSize(700, 900) << QRect(0, 30, 480, 500) << small << 0 << QRect(100, 30, 700, 570);
    QTest::newRow("taller than the screen, the second: lower and shorter")
            << QSize(700, 900) << QRect(0, 30, 480, 500) << small << 1 << QRect(100, 60, 700, 540);
    QTest::newRow("wider than the screen: as wide as it is")
            << QSize(1000, 400) << QRect(200, 30, 480, 500) << small << 0 << QRect(0, 30, 800, 400);
    QTest::newRow("cascaded at the edge: only down")
            << QSize(700, 400) << QRect(0, 30, 480, 500) << small << 2 << QRect(100, 90, 700, 400);
    QTest::newRow("cascaded past the bottom: again from the top")
            << QSize(700, 400) << QRect(0, 30, 480, 500) << small << 6 << QRect(100, 39, 700, 400);
    QTest::newRow("the main window on another screen: on this one")
            << wanted << QRect(-1500, 80, 480, 500) << wide << 0 << QRect(0, 80, 700, 650);
}

void tst_PreviewPlacement::previewFrame()
{
    QFETCH(QSize, wanted);
    QFETCH(QRect, mainFrame);
    QFETCH(QRect, available);
    QFETCH(int, cascade);
    QFETCH(QRect, frame);

    const QRect placed = ::previewFrame(wanted, mainFrame, available, cascade, 30);
    QCOMPARE(placed, frame);
    QVERIFY(available.contains(placed));
}

QTEST_GUILESS_MAIN(tst_PreviewPlacement)
#include "tst_previewplacement.moc"
