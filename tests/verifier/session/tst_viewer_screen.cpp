/*
 * Tests viewerScreenFor, which maps a proof verdict to the screen the viewer shows, and the number
 * and text form of each ViewerScreen. Each verdict in the table maps to its own screen, with
 * locked going to unlock and notConfirmed to details. The textForm rows fix the enum's order from
 * 0 to 5 and the "ViewerScreen." prefix of toString.
 */
#include "verifier/session/viewer_screen.h"

#include <QTest>

using namespace qvn;

// Both enums are declared as metatypes so that QTest data columns can hold them.
Q_DECLARE_METATYPE(qvn::ViewerScreen)
Q_DECLARE_METATYPE(qvn::ProofVerdict)

class TestViewerScreen : public QObject {
    Q_OBJECT
private slots:
    void screenFor_data();
    void screenFor();
    void textForm_data();
    void textForm();
};

void TestViewerScreen::screenFor_data() {
    QTest::addColumn<ProofVerdict>("verdict");
    QTest::addColumn<ViewerScreen>("expected");
    QTest::newRow("nothing open") << ProofVerdict::nothingOpen << ViewerScreen::welcome;
    QTest::newRow("not found") << ProofVerdict::notFound << ViewerScreen::notFound;
    QTest::newRow("locked") << ProofVerdict::locked << ViewerScreen::unlock;
    QTest::newRow("match") << ProofVerdict::match << ViewerScreen::match;
    QTest::newRow("changed") << ProofVerdict::changed << ViewerScreen::changed;
    QTest::newRow("not confirmed") << ProofVerdict::notConfirmed << ViewerScreen::details;
}

void TestViewerScreen::screenFor() {
    QFETCH(ProofVerdict, verdict);
    QFETCH(ViewerScreen, expected);
    QCOMPARE(toString(viewerScreenFor(verdict)), toString(expected));
}

void TestViewerScreen::textForm_data() {
    QTest::addColumn<ViewerScreen>("screen");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("welcome") << ViewerScreen::welcome << 0 << "ViewerScreen.welcome";
    QTest::newRow("unlock") << ViewerScreen::unlock << 1 << "ViewerScreen.unlock";
    QTest::newRow("match") << ViewerScreen::match << 2 << "ViewerScreen.match";
    QTest::newRow("changed") << ViewerScreen::changed << 3 << "ViewerScreen.changed";
    QTest::newRow("notFound") << ViewerScreen::notFound << 4 << "ViewerScreen.notFound";
    QTest::newRow("details") << ViewerScreen::details << 5 << "ViewerScreen.details";
}

void TestViewerScreen::textForm() {
    QFETCH(ViewerScreen, screen);
    QFETCH(int, index);
    QFETCH(QString, text);
    // A reordered enum fails here even when its text form is still right.
    QCOMPARE(int(screen), index);
    QCOMPARE(toString(screen), text);
}

QTEST_GUILESS_MAIN(TestViewerScreen)
#include "tst_viewer_screen.moc"
