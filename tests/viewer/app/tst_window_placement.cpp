// Where the window opens: sized for the screen it opens on, where the user
// left it on later runs, never off the screen or below the views' minimum.

#include "viewer/app/window_placement.h"

#include <QtTest>

using namespace qvn;

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void theFirstWindowFitsItsScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QSize>("minimum");
        // The free area of each screen: without a 27-pixel top panel.
        QTest::newRow("1920 x 1080")
            << QRect(0, 27, 1920, 1053) << QRect(320, 124, 1280, 860) << QSize(640, 480);
        QTest::newRow("1366 x 768 laptop")
            << QRect(0, 27, 1366, 741) << QRect(43, 51, 1280, 693) << QSize(640, 480);
        QTest::newRow("1280 x 720")
            << QRect(0, 27, 1280, 693) << QRect(24, 51, 1232, 645) << QSize(640, 480);
        // 1920 x 1080 at 2x is 960 x 540 logical pixels.
        QTest::newRow("1920 x 1080 at 2x")
            << QRect(0, 14, 960, 526) << QRect(24, 37, 912, 480) << QSize(640, 480);
        // Lower than the views' minimum: the whole height, and the views scroll.
        QTest::newRow("800 x 450")
            << QRect(0, 0, 800, 450) << QRect(24, 0, 752, 450) << QSize(640, 450);
        // A second screen to the right of the first.
        QTest::newRow("second screen")
            << QRect(1920, 0, 2560, 1440) << QRect(2560, 290, 1280, 860) << QSize(640, 480);
    }

    void theFirstWindowFitsItsScreen() {
        QFETCH(QRect, available);
        QFETCH(QRect, geometry);
        QFETCH(QSize, minimum);
        QCOMPARE(window_placement::firstGeometry(available), geometry);
        QCOMPARE(window_placement::minimumSize(available), minimum);
        QVERIFY(available.contains(geometry));
    }

    void aLaterRunOpensWhereTheWindowWasLeft_data() {
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("geometry");
        const QRect first = window_placement::firstGeometry(QRect(0, 27, 1366, 741));
        QTest::newRow("as left") << QRect(100, 80, 900, 600) << QRect(100, 80, 900, 600);
        QTest::newRow("nothing saved") << QRect() << first;
        // Left on a screen that is gone, or almost all off this one.
        QTest::newRow("on a screen that is gone") << QRect(3000, 100, 900, 600) << first;
        QTest::newRow("barely on screen") << QRect(1300, 100, 900, 600) << first;
        // Partly off: moved in whole.
        QTest::newRow("partly off") << QRect(900, 300, 900, 600) << QRect(466, 168, 900, 600);
        // Left on a larger screen: shrunk to this one.
        QTest::newRow("larger than the screen")
            << QRect(0, 0, 2400, 1400) << QRect(0, 27, 1366, 741);
        // Below the minimum (a settings file edited by hand): the minimum.
        QTest::newRow("tiny") << QRect(200, 200, 300, 200) << QRect(200, 200, 640, 480);
    }

    void aLaterRunOpensWhereTheWindowWasLeft() {
        QFETCH(QRect, saved);
        QFETCH(QRect, geometry);
        const QRect available(0, 27, 1366, 741);
        QCOMPARE(window_placement::restoredGeometry(saved, available), geometry);
    }
};

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
