// What assistive technology is given: the password field's name and masked
// text, where the keyboard goes when a verdict appears, and the page hidden
// behind a panel. The real program under AT-SPI is tests/accessibility/.

#include "viewer_home_fixture.h"

#include "support/posted_events.h"

#include <QAccessible>
#include <QQuickWindow>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

class TestViewerHomeScreenReader : public QObject {
    Q_OBJECT
private slots:
    void thePasswordFieldShowsOnlyItsMask();
    void theVerdictTakesTheFocusAndTabGoesToTheFirstAction_data();
    void theVerdictTakesTheFocusAndTabGoesToTheFirstAction();
    void aPanelHidesThePageAndGivesTheFocusBack();
};

namespace {

// What the accessibility interface of `item` gives as its whole text.
QString accessibleText(QQuickItem *item) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    if (!iface || !iface->textInterface())
        return QStringLiteral("<no text interface>");
    QAccessibleTextInterface *text = iface->textInterface();
    return text->text(0, text->characterCount());
}

// The nearest named item holding the keyboard focus.
QString focusedName(ViewerHarness &h) {
    QQuickItem *focused = h.window()->activeFocusItem();
    while (focused && focused->objectName().isEmpty())
        focused = focused->parentItem();
    return focused ? focused->objectName() : QString();
}

} // namespace

// Typed, the password is the unlock's alone: assistive technology reads the
// mask, until the user asks to see the password.
void TestViewerHomeScreenReader::thePasswordFieldShowsOnlyItsMask() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("a.qvnproof")).path));
    QQuickItem *field = h.item("passwordField");
    QTRY_VERIFY(field->hasActiveFocus());
    for (const QChar c : QStringLiteral("s3cret"))
        QTest::keyClick(h.window(), c.toLatin1());
    QCOMPARE(h.password(), QStringLiteral("s3cret"));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Password or unlock key"));
    QVERIFY(iface->state().passwordEdit);
    QCOMPARE(iface->text(QAccessible::Value), QString(6, u'•'));
    QCOMPARE(accessibleText(field), QString(6, u'•'));
    QVERIFY(h.click("showPasswordButton"));
    QCOMPARE(accessibleText(field), QStringLiteral("s3cret"));
    QVERIFY(h.click("showPasswordButton"));
    QCOMPARE(accessibleText(field), QString(6, u'•'));
    // Enter unlocks with what was typed, not with what is shown.
    field->forceActiveFocus();
    QTest::keyClick(h.window(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : password)
        QTest::keyClick(h.window(), c.toLatin1());
    QTest::keyClick(h.window(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(h.controller()->verdict(), ProofVerdict::match, 20000);
}

void TestViewerHomeScreenReader::theVerdictTakesTheFocusAndTabGoesToTheFirstAction_data() {
    QTest::addColumn<bool>("signedRecord");
    QTest::addColumn<bool>("otherFingerprint");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("firstAction");
    QTest::newRow("match") << true << false
                           << QStringLiteral("Verdict: This copy matches its Quorvane record.")
                           << QStringLiteral("checkAnotherButton");
    // The fingerprints, with their Copy buttons, come first on this screen.
    QTest::newRow("changed") << true << true
                             << QStringLiteral(
                                    "Verdict: This copy does not match its Quorvane record.")
                             << QStringLiteral("recordedFingerprintCopy");
    QTest::newRow("details") << false << false
                             << QStringLiteral("The file matches its recorded fingerprint; "
                                               "this package has no owner signature to "
                                               "confirm who recorded it.")
                             << QStringLiteral("checkAnotherButton");
}

// A screen reader says what takes the focus: the verdict, as Enter unlocks.
void TestViewerHomeScreenReader::theVerdictTakesTheFocusAndTabGoesToTheFirstAction() {
    QFETCH(bool, signedRecord);
    QFETCH(bool, otherFingerprint);
    QFETCH(QString, heading);
    QFETCH(QString, firstAction);
    ViewerHarness h;
    QVERIFY(h.start());
    h.window()->requestActivate();
    QVERIFY(
        h.choose(pngPackage(h, QStringLiteral("a.qvnproof"), signedRecord, otherFingerprint).path));
    QTRY_VERIFY(h.item("passwordField")->hasActiveFocus());
    for (const QChar c : password)
        QTest::keyClick(h.window(), c.toLatin1());
    QTest::keyClick(h.window(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!h.item("passwordField"), 20000);
    QTRY_VERIFY(h.window()->activeFocusItem());
    QAccessibleInterface *focused =
        QAccessible::queryAccessibleInterface(h.window()->activeFocusItem());
    QCOMPARE(focused->role(), QAccessible::Heading);
    QCOMPARE(focused->text(QAccessible::Name), heading);
    QTest::keyClick(h.window(), Qt::Key_Tab);
    QCOMPARE(focusedName(h), firstAction);
}

// While About or the record details are open, the page is out of the
// accessible tree; closed, the keyboard is back where it was.
void TestViewerHomeScreenReader::aPanelHidesThePageAndGivesTheFocusBack() {
    ViewerHarness h;
    QVERIFY(h.start());
    h.window()->requestActivate();
    QTRY_VERIFY(h.window()->isActive());
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("a.qvnproof")).path));
    QQuickItem *page = h.item("viewerHomePage");
    QQuickItem *unlock = h.item("unlockButton");
    for (const bool about : {true, false}) {
        unlock->forceActiveFocus(Qt::TabFocusReason);
        if (about)
            QTest::keyClick(h.window(), Qt::Key_F1);
        else
            QMetaObject::invokeMethod(h.object("recordDetailsPanel"), "open");
        QTRY_VERIFY2(!page->isVisible(), about ? "About" : "record details");
        QVERIFY(QAccessible::queryAccessibleInterface(unlock)->state().invisible);
        QTest::keyClick(h.window(), Qt::Key_Escape);
        QTRY_VERIFY(page->isVisible());
        QTRY_VERIFY2(unlock->hasActiveFocus(), about ? "About" : "record details");
    }
}

QTEST_MAIN(TestViewerHomeScreenReader)
#include "tst_viewer_home_screen_reader.moc"
