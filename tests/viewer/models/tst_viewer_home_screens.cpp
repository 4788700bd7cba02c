// What each screen of the home page shows, from welcome to a verdict.

#include "viewer_home_fixture.h"

#include "support/package_writer.h"
#include "support/test_paths.h"

#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Writes a file whose bytes are not a package and returns its path from h.writeFile. Both tests
// that use it expect the viewer to settle on ProofVerdict::notFound.
QString malformedPackage(ViewerHarness &h) {
    return h.writeFile(QStringLiteral("broken.qvnproof"),
                       QByteArrayLiteral("not a package at all"));
}

QStringList texts(ViewerHarness &h, const char *name) {
    QStringList out;
    for (QQuickItem *item : h.items(QString::fromLatin1(name)))
        out << item->property("text").toString();
    return out;
}

} // namespace

// Each slot builds its own ViewerHarness and starts it, so no window, session or verdict carries
// over from one test to the next.
class TestViewerHomeScreens : public QObject {
    Q_OBJECT
private slots:
    void welcomeShowsItsTextsAndControls();
    void howCheckingWorksTogglesOnlyItsCard();
    void choosingOpensAndClearsThePassword();
    void wrongPasswordShowsTheErrorAndKeepsTheField();
    void matchShowsVerdictReadoutAndMedia();
    void doneReturnsToWelcomeWithoutNotification();
    void detailsShowsCheckLinesWithoutPublicRecord();
    void changedScreenThenAFailedOpen();
    void notFoundHidesTheErrorAndTogglesItsCard();
    void slowUnlockNoticeAboveTenMillionIterations();
    void theSmallestWindowShowsTheMainActionWhole();
};

// Checks the welcome screen before anything is opened: the window title, every fixed text, that
// five controls are enabled, and that loading the QML logged no warnings.
void TestViewerHomeScreens::welcomeShowsItsTextsAndControls() {
    ViewerHarness h;
    QVERIFY(h.start());
    QCOMPARE(h.window()->title(), QStringLiteral("QuorvaneFile Viewer"));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::nothingOpen);
    QCOMPARE(h.text("toolbarTitle"), QStringLiteral("QuorvaneFile Viewer"));
    QCOMPARE(h.text("toolCheckQuorvane"), QStringLiteral("Check a Quorvane"));
    QCOMPARE(h.text("toolChoosePackage"), QStringLiteral("Choose .qvnproof…"));
    QCOMPARE(h.text("eyebrowText"), QStringLiteral("FREE VIEWER"));
    // On welcome the dot must not exist at all. Hiding or dimming it would not pass.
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
    QCOMPARE(h.text("dropZoneSubtitle"), QStringLiteral("Or choose a .qvnproof on your computer"));
    QCOMPARE(h.text("cardTitle"), QStringLiteral("HOW CHECKING WORKS"));
    QVERIFY(h.item("footerStrip"));
    QCOMPARE(h.text("footerTitle"),
             QStringLiteral("Protect what matters. Prove what hasn't changed."));
    QCOMPARE(h.text("footerText"),
             QStringLiteral(
                 "Create Quorvanes with QuorvaneCam (iPhone & Android) or QuorvaneFile for Mac."));
    // Only the number of pills is checked, not their wording.
    QCOMPARE(texts(h, "pill").size(), 3);
    QCOMPARE(h.text("legalNotice"), QStringLiteral("General information, not legal advice."));
    QCOMPARE(h.text("copyrightNotice"), QStringLiteral("© 2026 Quorvane. All rights reserved."));
    // QVERIFY2 is given the item name as its message, so a failure names the disabled or missing
    // control.
    for (const char *name : {"toolCheckQuorvane", "toolChoosePackage", "checkQuorvaneButton",
                             "howCheckingWorksLink", "dropZone"})
        QVERIFY2(isEnabled(h, name), name);
    // value(0) returns a default entry when the list is empty, where at(0) would index past the
    // end. The failure message can therefore be built with or without warnings.
    QVERIFY2(h.qmlWarnings.isEmpty(), qPrintable(h.qmlWarnings.value(0).toString()));
}

// Hiding the card must not shift the drop zone. If it sat at y = 300 before the click, it must
// still be at 300 afterwards, so the card is not laid out above it.
void TestViewerHomeScreens::howCheckingWorksTogglesOnlyItsCard() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(h.item("howCheckingCard"));
    const qreal dropZoneY = h.item("dropZone")->y();
    QVERIFY(h.click("howCheckingWorksLink"));
    QVERIFY(!h.item("howCheckingCard"));
    QVERIFY(h.item("dropZone"));
    QCOMPARE(h.item("dropZone")->y(), dropZoneY);
    QVERIFY(h.click("howCheckingWorksLink"));
    QVERIFY(h.item("howCheckingCard"));
}

// Opens one package, types into its field, then opens another. The field must already be empty
// when the session first reports the new package.
void TestViewerHomeScreens::choosingOpensAndClearsThePassword() {
    ViewerHarness h;
    QVERIFY(h.start());
    // The first open leads to the locked screen, so a password field exists for typePassword
    // before the second choose.
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("first.qvnproof")).path));
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    h.typePassword(QStringLiteral("left over"));
    // "unset" is a sentinel that no real password equals. It lets the lambda tell "not yet
    // notified" apart from an empty password.
    QString passwordAtOpen = QStringLiteral("unset");
    connect(h.session.get(), &ViewerSession::changed, h.session.get(), [&] {
        // Only the first changed emission is recorded. Later emissions during the same open cannot
        // overwrite what the field held at that moment.
        if (passwordAtOpen == QLatin1String("unset"))
            passwordAtOpen = h.password();
    });
    QVERIFY(h.choose(p.path));
    QCOMPARE(passwordAtOpen, QString());
    QCOMPARE(h.controller()->verdict(), ProofVerdict::locked);
    QCOMPARE(h.text("eyebrowText"), QStringLiteral("FREE VIEWER"));
    QCOMPARE(h.text("headline"), QStringLiteral("Check a Quorvane"));
    // The fingerprint is readable before unlocking. It must equal the SHA-256 hex of the PNG bytes
    // that pngPackage sealed.
    QCOMPARE(h.item("fingerprint")->property("fingerprint").toString(), sha256Hex(p.media));
    QCOMPARE(h.text("passwordLabel"), QStringLiteral("Password or unlock key"));
    QCOMPARE(h.item("passwordField")->property("passwordCharacter").toString(),
             QStringLiteral("•"));
    QCOMPARE(h.text("unlockButton"), QStringLiteral("Unlock"));
    QVERIFY(isEnabled(h, "unlockButton")); // an empty password is a password too
    // A freshly opened package shows no error, no slow-unlock notice and no cancel button. The
    // welcome-only card and footer strip give way, while the drop zone and legal footer stay.
    QVERIFY(!h.item("unlockError"));
    QVERIFY(!h.item("slowUnlockNotice"));
    QVERIFY(!h.item("cancelUnlockButton"));
    QVERIFY(h.item("dropZone"));
    QVERIFY(!h.item("howCheckingCard"));
    QVERIFY(!h.item("footerStrip"));
    QVERIFY(h.item("legalFooter"));
}

// A wrong password leaves the verdict at locked and shows the error under the field.
void TestViewerHomeScreens::wrongPasswordShowsTheErrorAndKeepsTheField() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(QStringLiteral("not it")));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::locked);
    QCOMPARE(
        h.text("unlockError"),
        QStringLiteral(
            "The password did not unlock this sealed backup. Check the password and try again."));
    // rgba() packs alpha into the top byte, so the leading 0xFF requires a fully opaque colour.
    QCOMPARE(h.item("unlockError")->property("color").value<QColor>().rgba(), 0xFFFFB300u);
    // The typed text survives the failed attempt, so the user can correct it rather than retype
    // it.
    QCOMPARE(h.password(), QStringLiteral("not it"));
}

// Unlocks a signed package whose record names the PNG's own hash, which yields match. Checks the
// readout rows, the ring and the media panel built from the sealed title, description and picture.
void TestViewerHomeScreens::matchShowsVerdictReadoutAndMedia() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(password));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::match);
    QCOMPARE(h.text("eyebrowText"), QStringLiteral("MATCH"));
    QCOMPARE(h.item("eyebrowText")->property("color").value<QColor>().rgba(), 0xFF00D26Au);
    QVERIFY(h.item("eyebrowDot"));
    QCOMPARE(h.text("headline"), QStringLiteral("This copy matches its Quorvane record."));
    QCOMPARE(texts(h, "readoutLabel"), (QStringList{"RESULT", "FINGERPRINT", "RECORD"}));
    QCOMPARE(texts(h, "readoutValue"),
             (QStringList{"Match", "SHA-256", "Signed (owner address in the record)"}));
    // Three readout rows are divided by two separators, one between each pair.
    QCOMPARE(h.items(QStringLiteral("readoutSeparator")).size(), 2);
    QCOMPARE(h.text("ringLabel"), QStringLiteral("MATCH"));
    QCOMPARE(h.text("checkAnotherButton"), QStringLiteral("Check another file"));
    QCOMPARE(h.text("doneButton"), QStringLiteral("Done"));
    QCOMPARE(texts(h, "productLine").size(), 2);
    QCOMPARE(h.text("tagline"), QStringLiteral("QuorvaneIt — Preserve. Protect. Prove."));
    // The media panel.
    QCOMPARE(h.text("mediaTitle"), QStringLiteral("Harbour at dawn"));
    QCOMPARE(h.text("mediaDescription"), QStringLiteral("Low tide, first light."));
    // The picture loads asynchronously, so this polls until the item exists and its QML Image
    // status is Ready (1).
    QTRY_VERIFY(h.item("mediaImage") && h.item("mediaImage")->property("status").toInt() == 1);
    // The implicit size equals the 64 x 48 picture that pngPackage seals, so the image is shown at
    // its own pixel size.
    QCOMPARE(h.item("mediaImage")->implicitWidth(), 64.0);
    QCOMPARE(h.item("mediaImage")->implicitHeight(), 48.0);
    // A still PNG gets no play button.
    QVERIFY(!h.item("playButton"));
    QCOMPARE(h.text("saveButton"), QStringLiteral("Save verified media"));
    QVERIFY(isEnabled(h, "saveButton"));
    QVERIFY2(h.qmlWarnings.isEmpty(), qPrintable(h.qmlWarnings.value(0).toString()));
}

// Returns to welcome with Done and checks that everything the match left behind is cleared.
void TestViewerHomeScreens::doneReturnsToWelcomeWithoutNotification() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(password));
    // The verified media's identity is taken while the match still holds it. A later identity that
    // differs shows the path no longer refers to the verified file.
    const QString path = h.session->verifiedMedia()->path;
    const auto verified = fileIdentity(path);
    QVERIFY(verified);
    // The spy starts only after the unlock, so it counts emissions caused by Done alone. The
    // return to welcome must happen with none.
    QSignalSpy notifications(h.session.get(), &ViewerSession::changed);
    QVERIFY(h.click("doneButton"));
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::nothingOpen);
    QCOMPARE(notifications.size(), 0);
    // This settles later than the verdict, so it is polled rather than read once.
    QTRY_VERIFY(fileIdentity(path) != verified); // once the media facts let go of it
    QCOMPARE(h.password(), QString());
    QVERIFY(!h.session->preview());
    QVERIFY(h.session->checks().isEmpty());
    QVERIFY(!h.session->error());
    QVERIFY(h.item("footerStrip"));
}

// An unsigned package gives notConfirmed. The session holds at least three checks, but only the
// first two get a line; the third, "Public record", is left out.
void TestViewerHomeScreens::detailsShowsCheckLinesWithoutPublicRecord() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("unsigned.qvnproof"), false);
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(password));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::notConfirmed);
    QCOMPARE(h.text("eyebrowText"), QStringLiteral("CHECKED AGAINST ITS QUORVANE RECORD"));
    QVERIFY(!h.item("eyebrowDot"));
    QCOMPARE(h.text("detailsSummary"),
             QStringLiteral("The file matches its recorded fingerprint; this package has no owner "
                            "signature to confirm who recorded it."));
    const QList<QQuickItem *> lines = h.items(QStringLiteral("checkLine"));
    QCOMPARE(lines.size(), 2);
    const ProofCheckResult file = h.session->checks().at(0);
    const ProofCheckResult signature = h.session->checks().at(1);
    QCOMPARE(h.session->checks().at(2).name(), QStringLiteral("Public record"));
    // Each line reads "Name — state. " followed by that check's own detail text, so the expected
    // string is built from the session's results.
    QCOMPARE(lines[0]->property("text").toString(), "File — confirmed. " + file.detail);
    QCOMPARE(lines[1]->property("text").toString(), "Signature — absent. " + signature.detail);
    QCOMPARE(lines[0]->property("color").value<QColor>().rgba(), 0xFF39FF14u);
    // The expected colour is built through QColor in the same way, so both sides round 0.72 to 8
    // bits alike (0.72 × 255 ≈ 184) instead of hard-coding a guess.
    QColor other = Qt::white;
    other.setAlphaF(0.72f);
    QCOMPARE(lines[1]->property("color").value<QColor>().rgba(), other.rgba());
    QVERIFY(h.item("mediaPanel"));
    // The details screen keeps the media panel but draws no ring.
    QVERIFY(!h.item("ring"));
    QCOMPARE(h.text("doneButton"), QStringLiteral("Done"));
}

// With otherFingerprint, the record names the hash of otherRecordedMedia() rather than the PNG's,
// so the unlocked copy compares as changed. Checks the changed readout, its card toggle and the
// pointer to the apps.
void TestViewerHomeScreens::changedScreenThenAFailedOpen() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("other.qvnproof"), true, true);
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(password));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::changed);
    QCOMPARE(h.text("eyebrowText"), QStringLiteral("CHANGED"));
    QCOMPARE(h.item("eyebrowText")->property("color").value<QColor>().rgba(), 0xFF9DB4D8u);
    QCOMPARE(h.text("headline"), QStringLiteral("This copy does not match its Quorvane record."));
    QCOMPARE(texts(h, "readoutValue"),
             (QStringList{"No match", "Does not match record", "This copy has changed"}));
    QCOMPARE(texts(h, "readoutLabel"), (QStringList{"RESULT", "FINGERPRINT", "WHAT IT MEANS"}));
    QCOMPARE(h.text("changedMeaningButton"), QStringLiteral("What “changed” means"));
    QCOMPARE(h.text("ringLabel"), QStringLiteral("CHANGED"));
    // A changed copy shows no media panel.
    QVERIFY(!h.item("mediaPanel"));
    // The meaning card starts open, and the button closes it.
    QVERIFY(h.item("changedMeaningCard"));
    QVERIFY(h.click("changedMeaningButton"));
    QVERIFY(!h.item("changedMeaningCard"));
    QCOMPARE(h.text("ownRecordLine"),
             QStringLiteral("Want a record of your own files going forward?"));
    QCOMPARE(h.text("ownRecordApps"),
             QStringLiteral("QuorvaneCam (phone) · QuorvaneFile for Mac 0.1.4"));

    // An open that fails leaves nothing of the earlier verdict; when the
    // reason is not the package's format, the screen says it.
    const QString gone = h.dir.filePath(QStringLiteral("gone.qvnproof"));
    // Sets the path the next pick will answer with. choosePackage is then called on the controller
    // directly, and the result is observed through the counted notifications.
    h.answerPick(gone);
    int notifications = 0;
    connect(h.session.get(), &ViewerSession::changed, h.session.get(), [&] { ++notifications; });
    h.controller()->choosePackage();
    // QTRY_COMPARE passes as soon as the count reaches two. A third emission arriving afterwards
    // would go unnoticed here.
    QTRY_COMPARE(notifications, 2);
    QCOMPARE(h.controller()->verdict(), ProofVerdict::notFound);
    // The message embeds the missing path through arg() along with the system's wording of the
    // failure.
    QCOMPARE(h.text("openFailure"),
             QStringLiteral("Cannot open %1: No such file or directory. Check that the package is "
                            "still there and that you may read it, then open it again.")
                 .arg(gone));
    // A malformed package: not found, worded by the screen alone.
    QVERIFY(h.choose(malformedPackage(h)));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::notFound);
    // Here the verdict is the same, notFound, but the openFailure line must not exist.
    QVERIFY(!h.item("openFailure"));
}

// A malformed package gives notFound with a session error. Checks that the error text stays out of
// the lead lines, that the dot is hollow, and that the how-to-create card toggles both ways.
void TestViewerHomeScreens::notFoundHidesTheErrorAndTogglesItsCard() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(h.choose(malformedPackage(h)));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::notFound);
    QVERIFY(h.session->error());
    QCOMPARE(h.text("eyebrowText"), QStringLiteral("NOT FOUND"));
    QVERIFY(h.item("eyebrowDot"));
    QCOMPARE(h.item("eyebrowDot")->property("color").value<QColor>().alpha(), 0); // hollow
    QCOMPARE(h.text("headline"), QStringLiteral("No Quorvane record found for this .qvnproof."));
    QCOMPARE(
        texts(h, "bullet"),
        (QStringList{u"•  This isn’t a valid .qvnproof package."_qs,
                     u"•  You’re checking a different package than the one that was Quorvaned."_qs,
                     u"•  The Quorvane record isn’t available in this check."_qs}));
    QCOMPARE(h.text("ringLabel"), QStringLiteral("NOT FOUND"));
    QVERIFY(!h.item("unlockError"));
    // If no notFoundLead items exist, the loop runs zero times and the check passes without
    // testing anything.
    for (QQuickItem *line : h.items(QStringLiteral("notFoundLead")))
        QVERIFY(!line->property("text").toString().contains(*h.session->error()));
    QVERIFY(h.item("howToCreateCard"));
    QVERIFY(h.click("howToCreateButton"));
    QVERIFY(!h.item("howToCreateCard"));
    QVERIFY(h.click("howToCreateButton"));
    QVERIFY(h.item("howToCreateCard"));
}

// Checks the boundary of the slow-unlock notice: at exactly 10,000,000 iterations it stays hidden,
// and at 10,000,001 it appears.
void TestViewerHomeScreens::slowUnlockNoticeAboveTenMillionIterations() {
    ViewerHarness h;
    QVERIFY(h.start());
    for (const qint64 iterations : {10000000LL, 10000001LL}) {
        QJsonObject meta = sampleMeta();
        // toObject() returns a copy, so the edited kdf object must be inserted back into meta, and
        // meta passed on, for the change to reach the written bytes.
        QJsonObject kdf = meta.value(QStringLiteral("kdf")).toObject();
        kdf.insert(QStringLiteral("iterations"), iterations);
        meta.insert(QStringLiteral("kdf"), kdf);
        // The count is part of the file name, giving slow10000000.qvnproof and
        // slow10000001.qvnproof, so the second write does not replace the first.
        const QString path =
            h.writeFile(QStringLiteral("slow%1.qvnproof").arg(iterations), containerBytes(1, meta));
        // The second choose replaces the package opened in the first pass, leaving the screen at
        // locked again.
        QVERIFY(h.choose(path));
        QCOMPARE(h.controller()->verdict(), ProofVerdict::locked);
        if (iterations > 10000000)
            QCOMPARE(h.text("slowUnlockNotice"),
                     QStringLiteral("This package asks for an unusually slow unlock."));
        else
            QVERIFY(!h.item("slowUnlockNotice"));
    }
}

// The macro only needs the class declaration, so the slot defined below it is still run.
QTEST_MAIN(TestViewerHomeScreens)
// At 720 x 600 the welcome screen's strip scrolls with the page instead of
// taking room from the main button; in a tall window it stays at the bottom.
void TestViewerHomeScreens::theSmallestWindowShowsTheMainActionWhole() {
    // One window shorter than the 760 threshold and one taller. In both, the main button must fit
    // wholly inside the scroll view.
    for (const QSize size : {QSize(720, 600), QSize(1280, 860)}) {
        ViewerHarness h(size);
        QVERIFY(h.start());
        QQuickItem *scroll = h.item("pageScroll");
        QQuickItem *button = h.item("checkQuorvaneButton");
        QVERIFY(scroll && button);
        // Layout may not have run yet, so this waits until the button has a height before
        // measuring it.
        QTRY_VERIFY(button->height() > 0);
        // Maps the button's bounds into the scroll view's coordinates. The button is fully visible
        // only if its top is at or below 0 and its bottom is at or above the view's height.
        const QRectF inView = button->mapRectToItem(scroll, button->boundingRect());
        QVERIFY2(inView.top() >= 0 && inView.bottom() <= scroll->height(),
                 qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        QQuickItem *strip = h.item("footerStrip");
        QVERIFY(strip);
        // For 600 < 760, the strip must be a child of the scrolling content. For 860 it must not
        // be, so it stays fixed outside the scrolled page.
        const bool scrolls = size.height() < 760;
        QCOMPARE(strip->parentItem() == scroll->property("contentItem").value<QQuickItem *>(),
                 scrolls);
    }
}

#include "tst_viewer_home_screens.moc"
