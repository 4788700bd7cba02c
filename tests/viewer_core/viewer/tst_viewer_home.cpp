/*
 * GUI tests for the viewer's home page, covering every screen it moves through: welcome, unlock,
 * match, changed, details and not found. Each test builds its own harness and calls start before
 * it queries any item. Most then write a package into the harness directory, choose it to reach
 * the unlock screen and unlock it, and read QML items by object name to check texts, colours,
 * enabled state and layout. File dialogs are answered ahead of time through answerPick and
 * answerSave, and the host's recorded calls show when a dialog was asked for. Lambdas connected to
 * the session's changed signal or the home's progressChanged signal capture the interface while
 * work is still running, which a check made after the call returns could not see.
 */
#include "support/media_fixtures.h"
#include "support/package_writer.h"
#include "support/posted_events.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "support/v2_package_sealer.h"
#include "support/viewer_harness.h"
#include "viewer/viewer_app.h"
#include "viewer/viewer_home.h"
#include "viewer/viewer_session.h"

#include <QAccessible>
#include <QCryptographicHash>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// The passphrase the tests type when they expect an unlock to succeed; any other text, such as
// "wrong" or "not it", is expected to take the wrong-password path and stay on the unlock screen.
const QString password = QStringLiteral("correct horse battery staple");
// Expected on both the unlock button and the drop-zone status while the session is busy, in place
// of their idle texts.
const QString checking = QStringLiteral("Checking against its Quorvane record…");

// Returns the lowercase hex digest, because QByteArray::toHex emits lowercase, so it can be
// compared directly with the fingerprint text the unlock screen shows.
QString sha256Hex(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Pairs the written package file with the exact media bytes sealed inside it, so tests can compare
// the fingerprint, the saved copy or the decoded image size against the original.
struct Package {
    QString path;
    QByteArray media;
};

// A version-1 package of a small PNG; with a signed record unless `signedRecord`
// is false, and with a record naming another fingerprint when `otherFingerprint`.
Package pngPackage(ViewerHarness &h, const QString &name, bool signedRecord = true,
                   bool otherFingerprint = false) {
    // A 64 × 48 picture, so matchShowsVerdictReadoutAndMedia can expect an implicit size of
    // exactly 64 by 48 once the image loads.
    const QByteArray media = pictureBytes(64, 48);
    V1SealOptions options;
    options.mime = QStringLiteral("image/png");
    options.title = QStringLiteral("Harbour at dawn");
    options.description = QStringLiteral("Low tide, first light.");
    if (signedRecord) {
        // The record's hash is either the real digest of the media, which leads to a match, or the
        // digest of unrelated bytes, which leads to the changed screen when unlocked.
        const QString recorded = otherFingerprint ? sha256Hex("another file") : sha256Hex(media);
        options.proof = signedProofRecord(recorded, media.size(), options.mime);
    }
    // The file is written under the given name in the harness directory, and the returned path is
    // what tests pass to choose.
    return {h.writeFile(name, sealV1(media, options).bytes), media};
}

// Plain bytes with no package structure, which the tests expect to land on the not-found screen
// with a session error set.
QString malformedPackage(ViewerHarness &h) {
    return h.writeFile(QStringLiteral("broken.qvnproof"),
                       QByteArrayLiteral("not a package at all"));
}

// A missing item counts as disabled, so a control that is absent from the current screen fails a
// check that expects it to be enabled.
bool isEnabled(ViewerHarness &h, const char *name) {
    QQuickItem *item = h.item(QString::fromLatin1(name));
    return item && item->isEnabled();
}

// Collects the text property of every item sharing the object name, in the order the harness
// returns them; readout tests compare this list against the expected label order.
QStringList texts(ViewerHarness &h, const char *name) {
    QStringList out;
    for (QQuickItem *item : h.items(QString::fromLatin1(name)))
        out << item->property("text").toString();
    return out;
}

} // namespace

// Each slot is an independent case run by QTEST_MAIN; none relies on state left by another, since
// every one builds a fresh harness.
class TestViewerHome : public QObject {
    Q_OBJECT
private slots:
    void welcomeShowsItsTextsAndControls();
    void howCheckingWorksTogglesOnlyItsCard();
    void cancelledChooserKeepsThePassword();
    void choosingOpensAndClearsThePassword();
    void busyDisablesTheControlsThatStartWork();
    void wrongPasswordShowsTheErrorAndKeepsTheField();
    void matchShowsVerdictReadoutAndMedia();
    void doneReturnsToWelcomeWithoutNotification();
    void detailsShowsCheckLinesWithoutPublicRecord();
    void changedStaysAfterAFailedOpen();
    void notFoundHidesTheErrorAndTogglesItsCard();
    void screenChangeScrollsToTopSameScreenKeepsOffset();
    void enterInPasswordFieldUnlocks();
    void tabReachesEveryControlInReadingOrder();
    void theUnlockScreenTakesThePassword();
    void slowUnlockNoticeAboveTenMillionIterations();
    void cancelButtonStopsARunningUnlock();
    void saveCopiesTheVerifiedMedia();
    void packageTextsAreShownDisplaySafe();
    void pendingPathIsOpenedAtStart();
    void narrowWindowStacksTheColumns();
    void largeImageIsDecodedAtBoundedSize();
    void otherTypesGetTheNotice();
    void progressBarForLargePackages();
};

void TestViewerHome::welcomeShowsItsTextsAndControls() {
    ViewerHarness h;
    QVERIFY(h.start());
    QCOMPARE(h.window()->title(), QStringLiteral("QuorvaneFile Viewer"));
    QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.welcome"));
    QCOMPARE(h.text("toolbarTitle"), QStringLiteral("QuorvaneFile Viewer"));
    QCOMPARE(h.text("toolCheckQuorvane"), QStringLiteral("Check a Quorvane"));
    QCOMPARE(h.text("toolChoosePackage"), QStringLiteral("Choose .qvnproof…"));
    QCOMPARE(h.text("eyebrowText"), QStringLiteral("FREE VIEWER"));
    // On welcome the eyebrow has text but no dot; the verdict screens add one.
    QVERIFY(!h.item("eyebrowDot"));
    QCOMPARE(h.text("headline"),
             QStringLiteral("What if the file everyone trusts isn't the original?"));
    QCOMPARE(h.text("welcomeLead"),
             QStringLiteral("Months later, check a copy against its Quorvane record."));
    QVERIFY(h.item("welcomeMatchLine")
                ->property("text")
                .toString()
                .contains(QLatin1String("No match:")));
    QCOMPARE(
        h.text("disclaimer"),
        QStringLiteral(
            "The signature shows the record hasn’t been edited since it was signed. It doesn’t "
            "identify who the owner is."));
    QCOMPARE(h.text("checkQuorvaneButton"), QStringLiteral("Check a Quorvane"));
    QCOMPARE(h.text("howCheckingWorksLink"), QStringLiteral("How checking works"));
    QCOMPARE(h.text("dropZoneStatus"), QStringLiteral("SHA-256 · READY"));
    QCOMPARE(h.text("dropZoneTitle"), QStringLiteral("Drop a .qvnproof to check"));
    QCOMPARE(h.text("dropZoneSubtitle"), QStringLiteral("Or choose a .qvnproof on your Mac"));
    QCOMPARE(h.text("cardTitle"), QStringLiteral("HOW CHECKING WORKS"));
    QVERIFY(h.item("footerStrip"));
    QCOMPARE(h.text("footerTitle"),
             QStringLiteral("Protect what matters. Prove what hasn't changed."));
    QCOMPARE(h.text("footerText"),
             QStringLiteral(
                 "Create Quorvanes with QuorvaneCam (iPhone & Android) or QuorvaneFile for Mac."));
    // Only the number of pills is checked, not their texts.
    QCOMPARE(texts(h, "pill").size(), 3);
    QCOMPARE(h.text("legalNotice"), QStringLiteral("General information, not legal advice."));
    QCOMPARE(h.text("copyrightNotice"), QStringLiteral("© 2026 Quorvane. All rights reserved."));
    // Every control that starts work must be enabled at rest; busyDisablesTheControlsThatStartWork
    // checks the opposite while an unlock runs.
    for (const char *name : {"toolCheckQuorvane", "toolChoosePackage", "checkQuorvaneButton",
                             "howCheckingWorksLink", "dropZone"})
        QVERIFY2(isEnabled(h, name), name);
    // Any QML warning raised while loading fails the test, and the first one is printed as the
    // reason.
    QVERIFY2(h.qmlWarnings.isEmpty(), qPrintable(h.qmlWarnings.value(0).toString()));
}

void TestViewerHome::howCheckingWorksTogglesOnlyItsCard() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(h.item("howCheckingCard"));
    // The card is above or beside the drop zone in reading order, so recording the drop zone's y
    // proves that hiding the card does not shift it.
    const qreal dropZoneY = h.item("dropZone")->y();
    QVERIFY(h.click("howCheckingWorksLink"));
    QVERIFY(!h.item("howCheckingCard"));
    QVERIFY(h.item("dropZone"));
    QCOMPARE(h.item("dropZone")->y(), dropZoneY);
    QVERIFY(h.click("howCheckingWorksLink"));
    QVERIFY(h.item("howCheckingCard"));
}

void TestViewerHome::cancelledChooserKeepsThePassword() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    h.home()->passwordField()->setText(QStringLiteral("typed"));
    // Tries both a cancelled dialog, given as nullopt, and a dialog that returns an empty path;
    // each must leave the typed password and the unlock screen untouched.
    for (const auto &answer : {std::optional<QString>(), std::optional<QString>(QString())}) {
        h.answerPick(answer);
        // The host's call count rises by one when the chooser is requested, which is the only sign
        // that the dialog ran, since neither answer changes the screen.
        const qsizetype calls = h.host.calls.size();
        h.home()->choosePackage();
        QTRY_COMPARE(h.host.calls.size(), calls + 1);
        // Lets any queued follow-up work run before checking that nothing changed.
        deliverPostedEvents();
        QCOMPARE(h.home()->passwordField()->text(), QStringLiteral("typed"));
        QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.unlock"));
        // Checks both the model's field and the QML item's text property, so the binding between
        // them is covered as well.
        QCOMPARE(h.item("passwordField")->property("text").toString(), QStringLiteral("typed"));
    }
}

void TestViewerHome::choosingOpensAndClearsThePassword() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    h.home()->passwordField()->setText(QStringLiteral("left over"));
    // A sentinel that marks the first changed notification; later notifications must not overwrite
    // the value captured then.
    QString passwordAtOpen = QStringLiteral("unset");
    connect(h.session.get(), &ViewerSession::changed, h.session.get(), [&] {
        if (passwordAtOpen == QLatin1String("unset"))
            passwordAtOpen = h.home()->passwordField()->text();
    });
    QVERIFY(h.choose(p.path));
    // An empty value proves the leftover password was cleared before the session first announced
    // the newly opened package.
    QCOMPARE(passwordAtOpen, QString());
    QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.unlock"));
    QCOMPARE(h.text("eyebrowText"), QStringLiteral("FREE VIEWER"));
    QCOMPARE(h.text("headline"), QStringLiteral("Check a Quorvane"));
    QCOMPARE(h.text("fingerprint"), sha256Hex(p.media));
    QCOMPARE(h.text("passwordLabel"), QStringLiteral("Password or unlock key"));
    QCOMPARE(h.item("passwordField")->property("passwordCharacter").toString(),
             QStringLiteral("•"));
    QCOMPARE(h.text("unlockButton"), QStringLiteral("Unlock"));
    // An empty password does not disable the button; unlocking with it goes through the normal
    // wrong-password path.
    QVERIFY(isEnabled(h, "unlockButton")); // an empty password does not disable it
    QVERIFY(!h.item("unlockError"));
    QVERIFY(!h.item("slowUnlockNotice"));
    QVERIFY(!h.item("cancelUnlockButton"));
    QVERIFY(h.item("dropZone"));
    // The unlock screen drops the how-checking card and the footer strip but keeps the drop zone
    // and the legal footer.
    QVERIFY(!h.item("howCheckingCard"));
    QVERIFY(!h.item("footerStrip"));
    QVERIFY(h.item("legalFooter"));
}

void TestViewerHome::busyDisablesTheControlsThatStartWork() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QMap<QString, bool> enabledWhileBusy;
    QMap<QString, QString> textWhileBusy;
    connect(h.session.get(), &ViewerSession::changed, h.session.get(), [&] {
        // Only the first notification that finds the session busy is recorded; the non-empty map
        // guard ignores all later ones, including the idle notification at the end.
        if (!h.session->busy() || !enabledWhileBusy.isEmpty())
            return;
        for (const char *name : {"toolCheckQuorvane", "toolChoosePackage", "dropZone",
                                 "unlockButton", "passwordField"})
            enabledWhileBusy[QString::fromLatin1(name)] = isEnabled(h, name);
        textWhileBusy[QStringLiteral("unlock")] = h.text("unlockButton");
        textWhileBusy[QStringLiteral("dropZone")] = h.text("dropZoneStatus");
    });
    QVERIFY(h.unlockWith(QStringLiteral("wrong")));
    // Each default passed to value() is the opposite of the expected result, so a busy state that
    // was never recorded fails instead of passing.
    QCOMPARE(enabledWhileBusy.value(QStringLiteral("toolCheckQuorvane"), true), false);
    QCOMPARE(enabledWhileBusy.value(QStringLiteral("toolChoosePackage"), true), false);
    QCOMPARE(enabledWhileBusy.value(QStringLiteral("dropZone"), true), false);
    QCOMPARE(enabledWhileBusy.value(QStringLiteral("unlockButton"), true), false);
    // The password field stays enabled while busy; only the controls that start work are disabled.
    QCOMPARE(enabledWhileBusy.value(QStringLiteral("passwordField"), false), true);
    QCOMPARE(textWhileBusy.value(QStringLiteral("unlock")), checking);
    QCOMPARE(textWhileBusy.value(QStringLiteral("dropZone")), checking);
    // Idle again.
    for (const char *name : {"toolCheckQuorvane", "toolChoosePackage", "dropZone", "unlockButton"})
        QVERIFY2(isEnabled(h, name), name);
    QCOMPARE(h.text("unlockButton"), QStringLiteral("Unlock"));
    QCOMPARE(h.text("dropZoneStatus"), QStringLiteral("SHA-256 · READY"));
}

void TestViewerHome::wrongPasswordShowsTheErrorAndKeepsTheField() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(QStringLiteral("not it")));
    QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.unlock"));
    QCOMPARE(
        h.text("unlockError"),
        QStringLiteral(
            "The password did not unlock this sealed backup. Check the password and try again."));
    // The error text's colour is compared as a packed ARGB value whose top byte 0xFF means fully
    // opaque.
    QCOMPARE(h.item("unlockError")->property("color").value<QColor>().rgba(), 0xFFFFB300u);
    // A failed unlock keeps what was typed so the user can correct it.
    QCOMPARE(h.home()->passwordField()->text(), QStringLiteral("not it"));
    QCOMPARE(h.item("passwordField")->property("text").toString(), QStringLiteral("not it"));
}

void TestViewerHome::matchShowsVerdictReadoutAndMedia() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(password));
    QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.match"));
    QCOMPARE(h.text("eyebrowText"), QStringLiteral("MATCH"));
    QCOMPARE(h.item("eyebrowText")->property("color").value<QColor>().rgba(), 0xFF00D26Au);
    QVERIFY(h.item("eyebrowDot"));
    QCOMPARE(h.text("headline"), QStringLiteral("This copy matches its Quorvane record."));
    // Three labels with two separators between them: a separator sits between each pair of
    // neighbouring rows.
    QCOMPARE(texts(h, "readoutLabel"), (QStringList{"RESULT", "FINGERPRINT", "RECORD"}));
    QCOMPARE(texts(h, "readoutValue"),
             (QStringList{"Match", "SHA-256", "Signed (owner address in the record)"}));
    QCOMPARE(h.items(QStringLiteral("readoutSeparator")).size(), 2);
    QCOMPARE(h.text("ringLabel"), QStringLiteral("MATCH"));
    QCOMPARE(h.text("checkAnotherButton"), QStringLiteral("Check another file"));
    QCOMPARE(h.text("doneButton"), QStringLiteral("Done"));
    QCOMPARE(texts(h, "productLine").size(), 2);
    QCOMPARE(h.text("tagline"), QStringLiteral("QuorvaneIt — Preserve. Protect. Prove."));
    // The media panel.
    QCOMPARE(h.text("mediaTitle"), QStringLiteral("Harbour at dawn"));
    QCOMPARE(h.text("mediaDescription"), QStringLiteral("Low tide, first light."));
    // The image loads asynchronously, so the test polls until its status becomes 1, which is
    // Image.Ready in QML.
    QTRY_VERIFY(h.item("mediaImage") && h.item("mediaImage")->property("status").toInt() == 1);
    QCOMPARE(h.item("mediaImage")->implicitWidth(), 64.0);
    QCOMPARE(h.item("mediaImage")->implicitHeight(), 48.0);
    // A still image gets no play button.
    QVERIFY(!h.item("playButton"));
    QCOMPARE(h.text("saveButton"), QStringLiteral("Save verified media"));
    QVERIFY(isEnabled(h, "saveButton"));
    QVERIFY2(h.qmlWarnings.isEmpty(), qPrintable(h.qmlWarnings.value(0).toString()));
}

void TestViewerHome::doneReturnsToWelcomeWithoutNotification() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(password));
    // The verified media lives in a file outside the package; its path is kept so the test can
    // check that Done deletes it.
    const QString verified = h.session->verifiedMedia()->path;
    QVERIFY(QFile::exists(verified));
    // The spy is created after the unlock, so it counts only notifications caused by Done, and
    // Done is expected to reset everything without raising a single one.
    QSignalSpy notifications(h.session.get(), &ViewerSession::changed);
    QVERIFY(h.click("doneButton"));
    QTRY_COMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.welcome"));
    QCOMPARE(notifications.size(), 0);
    QVERIFY(!QFile::exists(verified));
    QCOMPARE(h.home()->passwordField()->text(), QString());
    QVERIFY(!h.session->preview());
    QVERIFY(h.session->checks().isEmpty());
    QVERIFY(!h.session->error());
    QVERIFY(h.item("footerStrip"));
}

void TestViewerHome::detailsShowsCheckLinesWithoutPublicRecord() {
    ViewerHarness h;
    QVERIFY(h.start());
    // Passing false seals the package with no proof record, so the unlock ends on the details
    // screen rather than on a verdict.
    const Package p = pngPackage(h, QStringLiteral("unsigned.qvnproof"), false);
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(password));
    QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.details"));
    QCOMPARE(h.text("eyebrowText"), QStringLiteral("CHECKING AGAINST ITS QUORVANE RECORD…"));
    QVERIFY(!h.item("eyebrowDot"));
    const QList<QQuickItem *> lines = h.items(QStringLiteral("checkLine"));
    // The session reports three checks, but only the first two appear as lines: the Public record
    // check is left out of the list.
    QCOMPARE(lines.size(), 2);
    const ProofCheckResult file = h.session->checks().at(0);
    const ProofCheckResult signature = h.session->checks().at(1);
    QCOMPARE(h.session->checks().at(2).name(), QStringLiteral("Public record"));
    QCOMPARE(lines[0]->property("text").toString(), "File — confirmed. " + file.detail);
    QCOMPARE(lines[1]->property("text").toString(), "Signature — absent. " + signature.detail);
    QCOMPARE(lines[0]->property("color").value<QColor>().rgba(), 0xFF39FF14u);
    QColor other = Qt::white;
    // The absent-signature line is white at 72 percent alpha, so the expected value is built the
    // same way and rgba() compares alpha together with the colour.
    other.setAlphaF(0.72f);
    QCOMPARE(lines[1]->property("color").value<QColor>().rgba(), other.rgba());
    QVERIFY(h.item("mediaPanel"));
    QVERIFY(!h.item("ring"));
    QCOMPARE(h.text("doneButton"), QStringLiteral("Done"));
}

void TestViewerHome::changedStaysAfterAFailedOpen() {
    ViewerHarness h;
    QVERIFY(h.start());
    // Passing true as the last argument makes the record carry a fingerprint that differs from the
    // sealed media, which produces the changed verdict.
    const Package p = pngPackage(h, QStringLiteral("other.qvnproof"), true, true);
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(password));
    QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.changed"));
    QCOMPARE(h.text("eyebrowText"), QStringLiteral("CHANGED"));
    QCOMPARE(h.item("eyebrowText")->property("color").value<QColor>().rgba(), 0xFF9DB4D8u);
    QCOMPARE(h.text("headline"), QStringLiteral("This copy does not match its Quorvane record."));
    QCOMPARE(texts(h, "readoutValue"),
             (QStringList{"No match", "Does not match record", "This copy has changed"}));
    QCOMPARE(texts(h, "readoutLabel"), (QStringList{"RESULT", "FINGERPRINT", "WHAT IT MEANS"}));
    QCOMPARE(h.text("changedMeaningButton"), QStringLiteral("What “changed” means"));
    QCOMPARE(h.text("ringLabel"), QStringLiteral("CHANGED"));
    // The changed screen shows no media panel, unlike match and details.
    QVERIFY(!h.item("mediaPanel"));
    QVERIFY(h.item("changedMeaningCard"));
    // The meaning card is visible by default and one click hides it; the later check shows the
    // hidden state survives a failed open because the screen itself did not change.
    QVERIFY(h.click("changedMeaningButton"));
    QVERIFY(!h.item("changedMeaningCard"));
    QCOMPARE(h.text("ownRecordLine"),
             QStringLiteral("Want a record of your own files going forward?"));
    QCOMPARE(h.text("ownRecordApps"),
             QStringLiteral("QuorvaneCam (phone) · QuorvaneFile for Mac 0.1.4"));

    // An open that fails on something other than the format leaves the earlier
    // lines in place, so the failed File line keeps the screen.
    h.answerPick(h.dir.filePath(QStringLiteral("gone.qvnproof")));
    // A counter is used instead of a spy because it is connected only after the earlier opens; the
    // test waits for two notifications before checking the screen.
    int notifications = 0;
    connect(h.session.get(), &ViewerSession::changed, h.session.get(), [&] { ++notifications; });
    h.home()->choosePackage();
    QTRY_COMPARE(notifications, 2);
    QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.changed"));
    QVERIFY(!h.item("changedMeaningCard")); // the toggle lives as long as the screen
    // A malformed package empties the lines: not found.
    QVERIFY(h.choose(malformedPackage(h)));
    QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.notFound"));
}

void TestViewerHome::notFoundHidesTheErrorAndTogglesItsCard() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(h.choose(malformedPackage(h)));
    QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.notFound"));
    QVERIFY(h.session->error());
    QCOMPARE(h.text("eyebrowText"), QStringLiteral("NOT FOUND"));
    QVERIFY(h.item("eyebrowDot"));
    // The dot exists but is fully transparent, so it renders as a hollow ring.
    QCOMPARE(h.item("eyebrowDot")->property("color").value<QColor>().alpha(), 0); // hollow
    QCOMPARE(h.text("headline"), QStringLiteral("No Quorvane record found for this .qvnproof."));
    QCOMPARE(
        texts(h, "bullet"),
        (QStringList{u"•  This isn’t a valid .qvnproof package."_qs,
                     u"•  You’re checking a different package than the one that was Quorvaned."_qs,
                     u"•  The Quorvane record isn’t available in this check."_qs}));
    QCOMPARE(h.text("ringLabel"), QStringLiteral("NOT FOUND"));
    QVERIFY(!h.item("unlockError"));
    // The raw session error must never appear in the lead paragraphs; the screen explains the
    // failure through its fixed bullet list instead.
    for (QQuickItem *line : h.items(QStringLiteral("notFoundLead")))
        QVERIFY(!line->property("text").toString().contains(*h.session->error()));
    QVERIFY(h.item("howToCreateCard"));
    QVERIFY(h.click("howToCreateButton"));
    QVERIFY(!h.item("howToCreateCard"));
    QVERIFY(h.click("howToCreateButton"));
    QVERIFY(h.item("howToCreateCard"));
}

void TestViewerHome::screenChangeScrollsToTopSameScreenKeepsOffset() {
    // A 900 × 600 window makes the welcome content taller than the viewport, so a non-zero scroll
    // offset can be set and kept.
    ViewerHarness h(QSize(900, 600));
    QVERIFY(h.start());
    QQuickItem *scroll = h.item("pageScroll");
    QVERIFY(scroll);
    QTRY_VERIFY(scroll->property("contentHeight").toReal() > scroll->height());
    scroll->setProperty("contentY", 120);
    // Toggling a card stays on the same screen, so the offset of 120 must survive.
    h.home()->toggleHowChecking(); // same screen: the offset stays
    QCOMPARE(scroll->property("contentY").toReal(), 120.0);
    // The spy is created after the toggle so it counts only scroll-to-top requests caused by the
    // open that follows.
    QSignalSpy scrolls(h.home(), &ViewerHomeState::scrollToTop);
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path)); // busy on and off on welcome, then unlock
    // Choosing flips busy on and off on welcome before moving to unlock, yet exactly one
    // scroll-to-top is expected, so only a real change of screen triggers it.
    QCOMPARE(scrolls.size(), 1);
    QCOMPARE(scroll->property("contentY").toReal(), 0.0);
}

void TestViewerHome::enterInPasswordFieldUnlocks() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QQuickItem *field = h.item("passwordField");
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    // Each character is sent as a Latin-1 key click; this works because the password is plain
    // ASCII.
    for (const QChar c : password)
        QTest::keyClick(h.window(), c.toLatin1());
    QCOMPARE(h.home()->passwordField()->text(), password);
    QTest::keyClick(h.window(), Qt::Key_Return);
    // Key derivation can take several seconds, so the wait is raised to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(h.home()->screenName(), QStringLiteral("ViewerScreen.match"), 20000);
    // A successful unlock keeps the typed password in the field.
    QCOMPARE(h.home()->passwordField()->text(), password); // not cleared
}

// After a package opens, what is typed goes to the password field, without a
// Tab first; also when the package follows an earlier verdict.
void TestViewerHome::theUnlockScreenTakesThePassword() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    // The second round opens the same package while the match screen is showing, which checks that
    // focus moves back to the password field after a verdict as well.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(h.choose(p.path));
        QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.unlock"));
        QTRY_VERIFY(h.item("passwordField")->hasActiveFocus());
        // The field is emptied first so the keystrokes make up exactly the password.
        h.home()->passwordField()->clear();
        for (const QChar c : password)
            QTest::keyClick(h.window(), c.toLatin1());
        QTest::keyClick(h.window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(h.home()->screenName(), QStringLiteral("ViewerScreen.match"),
                                  20000);
    }
}

void TestViewerHome::tabReachesEveryControlInReadingOrder() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    h.item("toolCheckQuorvane")->forceActiveFocus(Qt::TabFocusReason);
    QStringList order;
    // Six samples across the five controls: the sixth must wrap back to the first toolbar button.
    for (int i = 0; i < 6; ++i) {
        QQuickItem *focused = h.window()->activeFocusItem();
        // Focus can land on an unnamed inner item, such as the editor inside a text field, so the
        // loop climbs to the nearest named ancestor; "?" is recorded if there is none.
        while (focused && focused->objectName().isEmpty())
            focused = focused->parentItem();
        order << (focused ? focused->objectName() : QStringLiteral("?"));
        QTest::keyClick(h.window(), Qt::Key_Tab);
    }
    QCOMPARE(order, (QStringList{"toolCheckQuorvane", "toolChoosePackage", "passwordField",
                                 "unlockButton", "dropZone", "toolCheckQuorvane"}));
    // Space on a focused button runs it: the drop zone opens the chooser.
    h.answerPick(std::nullopt);
    h.item("dropZone")->forceActiveFocus(Qt::TabFocusReason);
    const qsizetype calls = h.host.calls.size();
    QTest::keyClick(h.window(), Qt::Key_Space);
    QTRY_COMPARE(h.host.calls.size(), calls + 1);
    QTest::keyClick(h.window(), Qt::Key_Return);
    QTRY_COMPARE(h.host.calls.size(), calls + 2);
    // Every control has a name for assistive technology.
    for (const char *name :
         {"toolCheckQuorvane", "toolChoosePackage", "passwordField", "unlockButton", "dropZone"}) {
        QAccessibleInterface *iface =
            QAccessible::queryAccessibleInterface(h.item(QString::fromLatin1(name)));
        QVERIFY2(iface, name);
        QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), name);
    }
    // The password field's accessible name matches its visible label.
    QCOMPARE(
        QAccessible::queryAccessibleInterface(h.item("passwordField"))->text(QAccessible::Name),
        QStringLiteral("Password or unlock key"));
}

void TestViewerHome::slowUnlockNoticeAboveTenMillionIterations() {
    ViewerHarness h;
    QVERIFY(h.start());
    // 10,000,000 is the boundary: exactly that count shows no notice, while one iteration more
    // shows it.
    for (const qint64 iterations : {10000000LL, 10000001LL}) {
        QJsonObject meta = sampleMeta();
        // Only kdf.iterations is overridden in the sample metadata; the rest of the metadata is
        // kept as it is.
        QJsonObject kdf = meta.value(QStringLiteral("kdf")).toObject();
        kdf.insert(QStringLiteral("iterations"), iterations);
        meta.insert(QStringLiteral("kdf"), kdf);
        const QString path =
            h.writeFile(QStringLiteral("slow%1.qvnproof").arg(iterations), containerBytes(1, meta));
        QVERIFY(h.choose(path));
        QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.unlock"));
        if (iterations > 10000000)
            QCOMPARE(h.text("slowUnlockNotice"),
                     QStringLiteral("This package asks for an unusually slow unlock."));
        else
            QVERIFY(!h.item("slowUnlockNotice"));
    }
}

void TestViewerHome::cancelButtonStopsARunningUnlock() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QByteArray media = pictureBytes(32, 32);
    V1SealOptions options;
    options.mime = QStringLiteral("image/png");
    // With 3,000,000 iterations the unlock still runs when the button is polled for and pressed.
    options.iterations = 3000000; // long enough to press Cancel
    const QString path = h.writeFile(QStringLiteral("long.qvnproof"), sealV1(media, options).bytes);
    QVERIFY(h.choose(path));
    h.home()->passwordField()->setText(password);
    QVERIFY(!h.item("cancelUnlockButton"));
    h.home()->unlock();
    // The cancel button appears only once the unlock has begun, so the test polls for it.
    QTRY_VERIFY(h.item("cancelUnlockButton"));
    QCOMPARE(h.text("cancelUnlockButton"), QStringLiteral("Cancel"));
    QVERIFY(isEnabled(h, "cancelUnlockButton"));
    QVERIFY(!isEnabled(h, "unlockButton"));
    // A 32 × 32 picture is far below the progress-bar threshold, so no bar is expected during this
    // unlock.
    QVERIFY(!h.item("unlockProgress")); // small media: no progress bar
    QVERIFY(h.click("cancelUnlockButton"));
    // Cancelling may not stop the derivation at once, so the test waits up to 20 seconds for the
    // session to go idle.
    QTRY_VERIFY_WITH_TIMEOUT(!h.session->busy(), 20000);
    QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.unlock"));
    // A cancelled unlock produces no verified media and leaves the user on the unlock screen.
    QVERIFY(!h.session->verifiedMedia());
    QVERIFY(!h.item("cancelUnlockButton"));
}

void TestViewerHome::saveCopiesTheVerifiedMedia() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(password));
    const QString destination = h.dir.filePath(QStringLiteral("saved.png"));
    h.answerSave(destination);
    QVERIFY(h.click("saveButton"));
    // The save runs after the click returns, so the test polls until the destination file exists
    // and then compares its bytes with the sealed media.
    QTRY_VERIFY(QFile::exists(destination));
    QFile saved(destination);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), p.media);
    const toolkit::MethodCall &call = h.host.calls.constLast();
    // The last recorded host call shows that the destination came from the save-path dialog.
    QCOMPARE(call.method, QStringLiteral("chooseSavePath"));
    // A cancelled save dialog changes nothing.
    h.answerSave(std::nullopt);
    QVERIFY(h.click("saveButton"));
    deliverPostedEvents();
    QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.match"));
}

void TestViewerHome::packageTextsAreShownDisplaySafe() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QByteArray media = pictureBytes(16, 16);
    V1SealOptions options;
    options.mime = QStringLiteral("image/png");
    // U+202E is the right-to-left override character, which would visually reorder the rest of the
    // title.
    options.title = u"invoice\u202Efdp.png"_qs;
    options.description = QStringLiteral("<b>bold</b>");
    const QString path = h.writeFile(QStringLiteral("t.qvnproof"), sealV1(media, options).bytes);
    QVERIFY(h.choose(path));
    QVERIFY(h.unlockWith(password));
    // The override character is shown as its code point in brackets instead of taking effect.
    QCOMPARE(h.text("mediaTitle"), QStringLiteral("invoice[U+202E]fdp.png"));
    QCOMPARE(h.text("mediaDescription"), QStringLiteral("<b>bold</b>"));
    // The description's markup is displayed literally, because the text item uses plain text
    // format.
    QCOMPARE(h.item("mediaDescription")->property("textFormat").toInt(), 0); // Text.PlainText
    // Only the displayed text is altered; the stored title keeps the original character.
    QCOMPARE(h.session->verifiedMedia()->title, options.title);              // stored unchanged
}

void TestViewerHome::pendingPathIsOpenedAtStart() {
    ViewerHarness h;
    const Package p = pngPackage(h, QStringLiteral("queued.qvnproof"));
    // The path is queued on the host before start, so the app must pick it up while starting,
    // without any chooser.
    h.host.pending << p.path;
    QVERIFY(h.start());
    QTRY_COMPARE_WITH_TIMEOUT(h.home()->screenName(), QStringLiteral("ViewerScreen.unlock"), 20000);
    QCOMPARE(h.session->preview()->sourcePath.value_or(QString()), p.path);
    // A push from the host opens at once.
    const Package q = pngPackage(h, QStringLiteral("pushed.qvnproof"));
    // A push that arrives later replaces the open preview with the new package.
    h.host.pushOpen(q.path);
    QTRY_COMPARE_WITH_TIMEOUT(h.session->preview()->sourcePath.value_or(QString()), q.path, 20000);
}

void TestViewerHome::narrowWindowStacksTheColumns() {
    // 980 pixels is the breakpoint: at that width the columns sit side by side, and one pixel less
    // stacks them.
    for (const int width : {980, 979}) {
        ViewerHarness h(QSize(width, 800));
        QVERIFY(h.start());
        QQuickItem *left = h.item("leftColumn");
        QQuickItem *right = h.item("rightColumn");
        QVERIFY(left && right);
        QTRY_COMPARE(h.item("pageScroll")->width(), qreal(width));
        if (width >= 980) {
            QCOMPARE(left->x(), 72.0);
            QCOMPARE(right->y(), left->y());
            QVERIFY(right->x() > left->x() + left->width());
            // In the wide layout the left margin is 72 and the gap between the columns is 48,
            // rounded to absorb fractional layout positions.
            QCOMPARE(qRound((right->x() - left->x() - left->width())), 48);
        } else {
            QCOMPARE(left->x(), 28.0);
            QCOMPARE(right->x(), 28.0);
            // In the narrow layout both columns take the 28-pixel margin, and the right column
            // starts 28 pixels below the bottom of the left one.
            QCOMPARE(right->y(), left->y() + left->height() + 28);
        }
    }
}

void TestViewerHome::largeImageIsDecodedAtBoundedSize() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QByteArray media = pictureBytes(3000, 2000, "JPEG");
    V1SealOptions options;
    options.mime = QStringLiteral("image/jpeg");
    options.proof = signedProofRecord(sha256Hex(media), media.size(), options.mime);
    QVERIFY(h.choose(h.writeFile(QStringLiteral("big.qvnproof"), sealV1(media, options).bytes)));
    QVERIFY(h.unlockWith(password));
    QTRY_VERIFY(h.item("mediaImage") && h.item("mediaImage")->property("status").toInt() == 1);
    // The expected decode size caps the longer side at 2048 and keeps the ratio: 2000 × 2048 /
    // 3000 = 1365.3, which gives the expected height of 1365.
    QCOMPARE(h.item("mediaImage")->implicitWidth(), 2048.0);
    QCOMPARE(h.item("mediaImage")->implicitHeight(), 1365.0);
    // However large the decoded image is, the area that displays it stays at most 320 pixels high.
    QVERIFY(h.item("mediaArea")->height() <= 320);
}

void TestViewerHome::otherTypesGetTheNotice() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QByteArray media = QByteArrayLiteral("%PDF-1.4 tiny");
    // A document type and a video type written with a capital letter both get the same notice;
    // each package is named after the part before the slash, giving application.qvnproof and
    // Video.qvnproof.
    for (const QString &mime : {QStringLiteral("application/pdf"), QStringLiteral("Video/mp4")}) {
        V1SealOptions options;
        options.mime = mime;
        options.description = QString();
        QVERIFY(h.choose(
            h.writeFile(mime.section('/', 0, 0) + ".qvnproof", sealV1(media, options).bytes)));
        QVERIFY(h.unlockWith(password));
        QCOMPARE(
            h.text("mediaNotice"),
            QStringLiteral(
                "This viewer does not play this file type. Save the verified media to open it in "
                "another app."));
        QVERIFY(!h.item("playButton"));
        // An empty description removes its item entirely, while the title item stays.
        QVERIFY(!h.item("mediaDescription")); // an empty description is left out
        QVERIFY(h.item("mediaTitle"));
    }
}

void TestViewerHome::progressBarForLargePackages() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QString path = h.dir.filePath(QStringLiteral("large.qvnproof"));
    // The media is 1024 bytes over the home state's threshold, so the progress bar must appear
    // during the unlock.
    sealV2ToFile(path, ViewerHomeState::progressBarMediaBytes + 1024, V2SealOptions());
    QVERIFY(h.choose(path));
    // The bar is absent before the unlock starts.
    QVERIFY(!h.item("unlockProgress"));
    bool barShown = false;
    qreal largest = 0;
    // Each progress notification records whether the bar exists while the session is busy and the
    // highest value it has shown, since both are gone by the time the unlock returns.
    connect(h.home(), &ViewerHomeState::progressChanged, h.home(), [&] {
        QQuickItem *bar = h.item("unlockProgress");
        barShown = barShown || (bar && h.session->busy());
        if (bar)
            largest = std::max(largest, bar->property("value").toReal());
    });
    QVERIFY(h.unlockWith(password));
    QVERIFY(barShown);
    QVERIFY(largest > 0);
    // Once the work ends the bar is removed again.
    QVERIFY(!h.item("unlockProgress"));
    QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.details"));
}

QTEST_MAIN(TestViewerHome)
#include "tst_viewer_home.moc"
