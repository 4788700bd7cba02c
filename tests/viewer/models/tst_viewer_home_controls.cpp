// The home page's controls: the chooser, keyboard and focus, busy state, cancel, save,
// progress, and packages handed over by the host.

#include "viewer_home_fixture.h"

#include "support/posted_events.h"
#include "support/test_paths.h"
#include "support/v2_package_sealer.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QFile>
#include <QMimeData>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// While a check runs, both the unlock button and the drop zone status show this text; the busy
// test compares both against it.
const QString checking = QStringLiteral("Checking against its Quorvane record…");

} // namespace

class TestViewerHomeControls : public QObject {
    Q_OBJECT
private slots:
    void cancelledChooserKeepsThePassword();
    void busyDisablesTheControlsThatStartWork();
    void screenChangeScrollsToTopSameScreenKeepsOffset();
    void enterInPasswordFieldUnlocks();
    void tabReachesEveryControlInReadingOrder();
    void theUnlockScreenTakesThePassword();
    void cancelButtonStopsARunningUnlock();
    void saveCopiesTheVerifiedMedia();
    void aChangedPackageCanBeOpenedAgain();
    void pendingPathIsOpenedAtStart();
    void anOpenFromTheDesktopClearsThePassword();
    void progressBarForLargePackages();
    void focusFollowsEachOpenAndARefusedPassword();
    void shortcuts();
    void theWindowNamesTheOpenPackage();
    void backToStartFromEveryFailure();
    void packagesOpenByDragAndDrop();
    void thePasswordCanBeShownAndAnEmptyOneIsAPassword();
    void everyScreenAnnouncesAHeading();
};

namespace {

// Takes the URLs the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Filled in call order by open, so the test can compare the whole list of opened URLs at once.
    QList<QUrl> urls;
public slots:
    // The slot is named open because saveCopiesTheVerifiedMedia registers it with QDesktopServices
    // by the string "open".
    void open(const QUrl &url) { urls << url; }
};

// The names of the headings a screen reader finds under `iface`, in tree order.
void collectHeadings(QAccessibleInterface *iface, QStringList &names) {
    // An invisible node ends the walk for its whole subtree, so headings of screens that exist but
    // are hidden are not collected.
    if (!iface || iface->state().invisible)
        return;
    if (iface->role() == QAccessible::Heading)
        names << iface->text(QAccessible::Name);
    // Depth first with the parent before its children, which puts the toolbar's heading before the
    // screen's own when the toolbar comes first in the tree.
    for (int i = 0; i < iface->childCount(); ++i)
        collectHeadings(iface->child(i), names);
}

QStringList headingsOf(ViewerHarness &h) {
    // Pending posted events are delivered first so the accessibility tree reflects visibility
    // changes still waiting in the queue.
    deliverPostedEvents();
    QStringList names;
    collectHeadings(QAccessible::queryAccessibleInterface(h.window()), names);
    return names;
}

// Drags `files` over the middle of the window, as the desktop does; drops
// them when `drop`, else leaves again. Returns whether the window took the drag.
bool dragOnto(ViewerHarness &h, const QStringList &files, bool drop) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << QUrl::fromLocalFile(file);
    mime.setUrls(urls);
    // The centre of the window; for a window of 800 by 600 this is (400, 300).
    const QPoint at(h.window()->width() / 2, h.window()->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h.window(), &enter);
    const bool accepted = enter.isAccepted();
    // Only an accepted drag can be dropped; a refused drag and a hover-only drag both end with a
    // leave, which takes away any highlight the enter showed.
    if (accepted && drop) {
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(h.window(), &dropped);
    } else {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(h.window(), &leave);
    }
    // The result is whether the enter was accepted, not what the drop did.
    return accepted;
}

} // namespace

// After any open the keyboard is in the password field; after a refused
// password its text is selected, so that typing replaces it.
void TestViewerHomeControls::focusFollowsEachOpenAndARefusedPassword() {
    ViewerHarness h;
    QVERIFY(h.start());
    // Activating the window lets focus requests and key clicks reach its items as they would for a
    // real user.
    h.window()->requestActivate();
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("a.qvnproof")).path));
    QQuickItem *field = h.item("passwordField");
    QTRY_VERIFY(field->hasActiveFocus());
    // Focus elsewhere, then another package from the chooser on the same screen.
    h.item("unlockButton")->forceActiveFocus();
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("b.qvnproof")).path));
    QTRY_VERIFY(field->hasActiveFocus());
    // A wrong password: the field keeps the focus and its text is selected.
    h.item("unlockButton")->forceActiveFocus();
    QVERIFY(h.unlockWith(QStringLiteral("wrong")));
    QTRY_VERIFY(field->hasActiveFocus());
    // The whole wrong entry is selected, so the next keystroke replaces it instead of appending.
    QCOMPARE(field->property("selectedText").toString(), QStringLiteral("wrong"));
    // From the desktop, too.
    h.item("unlockButton")->forceActiveFocus();
    // pushOpen stands for the host handing over files, a different route from the chooser.
    h.host.pushOpen({pngPackage(h, QStringLiteral("c.qvnproof")).path});
    QTRY_COMPARE(h.controller()->packageName(), QStringLiteral("c.qvnproof"));
    QTRY_VERIFY(field->hasActiveFocus());
}

void TestViewerHomeControls::shortcuts() {
    ViewerHarness h;
    QVERIFY(h.start());
    h.window()->requestActivate();
    // Shortcuts reach only an active window, so activation is awaited before any key is sent.
    QTRY_VERIFY(h.window()->isActive());
    // Ctrl+O opens the chooser.
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    // The chooser's answer is queued before Ctrl+O, so the chooser returns this path at once.
    h.answerPick(p.path);
    QTest::keyClick(h.window(), Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::locked);
    // Ctrl+S does nothing before there is verified media, then saves it.
    const qsizetype calls = h.host.calls.size();
    QTest::keyClick(h.window(), Qt::Key_S, Qt::ControlModifier);
    // Any save request the shortcut queued is delivered before counting, so an unwanted call would
    // be seen.
    deliverPostedEvents();
    QCOMPARE(h.host.calls.size(), calls);
    QVERIFY(h.unlockWith(password));
    const QString destination = h.dir.filePath(QStringLiteral("saved.png"));
    h.answerSave(destination);
    QTest::keyClick(h.window(), Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(QFile::exists(destination));
    // Ctrl+W closes the window.
    QTest::keyClick(h.window(), Qt::Key_W, Qt::ControlModifier);
    // Visibility is polled, and the window is expected to become hidden after Ctrl+W.
    QTRY_VERIFY(!h.window()->isVisible());
}

void TestViewerHomeControls::theWindowNamesTheOpenPackage() {
    ViewerHarness h;
    QVERIFY(h.start());
    QCOMPARE(h.window()->title(), QStringLiteral("QuorvaneFile Viewer"));
    // With nothing open the name label does not exist at all, so item returns null.
    QVERIFY(!h.item("packageName"));
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("harbour-match.qvnproof")).path));
    QCOMPARE(h.window()->title(), QStringLiteral("harbour-match.qvnproof"));
    QCOMPARE(h.text("packageName"), QStringLiteral("harbour-match.qvnproof"));
    QVERIFY(h.unlockWith(password));
    // done is called on the controller directly; once nothing is open the title goes back to the
    // program's own name.
    h.controller()->done();
    QTRY_COMPARE(h.window()->title(), QStringLiteral("QuorvaneFile Viewer"));
}

void TestViewerHomeControls::packagesOpenByDragAndDrop() {
    ViewerHarness h;
    QVERIFY(h.start());
    // The upper-case name shows the package extension is recognised whatever its case.
    const QString package = pngPackage(h, QStringLiteral("A.QVNPROOF")).path;
    // A file under a .jpg name whose content is not a package, used as the file to be refused.
    const QString picture = h.writeFile(QStringLiteral("photo.jpg"), "not a package");

    // Hovering shows the highlight; leaving takes it away.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(package)});
    // The drag is built by hand, not with dragOnto, so the highlight can be checked between the
    // enter and the leave.
    QDragEnterEvent enter(QPoint(100, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h.window(), &enter);
    QVERIFY(enter.isAccepted());
    QVERIFY(h.item("dropHighlight"));
    QCOMPARE(h.text("dropHint"), QStringLiteral("Drop to open the package"));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(h.window(), &leave);
    // After the leave the highlight item is removed, not just hidden.
    QVERIFY(!h.item("dropHighlight"));

    // Another file is refused with a sentence.
    QVERIFY(dragOnto(h, {picture}, true));
    QTRY_COMPARE(
        h.text("notice"),
        QStringLiteral("“photo.jpg” is not a .qvnproof package: only packages can be opened "
                       "here."));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::nothingOpen);

    // Several files: the package opens, the rest are counted.
    QVERIFY(dragOnto(h, {picture, package, picture}, true));
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::locked);
    QCOMPARE(h.controller()->packageName(), QStringLiteral("A.QVNPROOF"));
    QCOMPARE(h.text("notice"),
             QStringLiteral("Opened “A.QVNPROOF”; 2 other files were not opened."));

    // While an operation runs, drops are refused like the chooser. (A slow
    // key derivation: a quick unlock may be over before control returns.)
    V1SealOptions slow;
    slow.mime = QStringLiteral("image/png");
    // This many iterations keep the key derivation running long enough for the drag to be tried
    // while the session is busy.
    slow.iterations = 3000000;
    QVERIFY(h.choose(
        h.writeFile(QStringLiteral("slow.qvnproof"), sealV1(pictureBytes(8, 8), slow).bytes)));
    h.typePassword(password);
    // Calling the unlock model directly starts the work and returns while it still runs, which is
    // what lets busy be checked next.
    h.controller()->unlock()->unlock(password);
    QVERIFY(h.session->busy());
    // While busy the enter is refused, and with drop false only a leave follows.
    QVERIFY(!dragOnto(h, {package}, false));
    h.controller()->unlock()->cancel();
    QVERIFY(h.waitIdle());
    // Once cancelled and idle, the same drag is accepted again.
    QVERIFY(dragOnto(h, {package}, false));
}

void TestViewerHomeControls::thePasswordCanBeShownAndAnEmptyOneIsAPassword() {
    ViewerHarness h;
    QVERIFY(h.start());
    V1SealOptions sealedWithNothing;
    // A null QString seals the package with an empty password, so no typed text is needed to open
    // it.
    sealedWithNothing.password = QString();
    sealedWithNothing.mime = QStringLiteral("image/png");
    QVERIFY(h.choose(h.writeFile(QStringLiteral("empty.qvnproof"),
                                 sealV1(pictureBytes(16, 16), sealedWithNothing).bytes)));
    QQuickItem *field = h.item("passwordField");
    // The two numbers are the TextInput echo modes named in the trailing comment.
    constexpr int normal = 0, masked = 2; // TextInput.Normal, TextInput.Password
    QCOMPARE(field->property("echoMode").toInt(), masked);
    // Each click flips both the echo mode and the button label; two clicks bring back masking.
    QVERIFY(h.click("showPasswordButton"));
    QCOMPARE(field->property("echoMode").toInt(), normal);
    QCOMPARE(h.text("showPasswordButton"), QStringLiteral("Hide"));
    QVERIFY(h.click("showPasswordButton"));
    QCOMPARE(field->property("echoMode").toInt(), masked);
    // The package was sealed with an empty password: Unlock is offered with
    // an empty field, and Enter in it unlocks.
    QVERIFY(isEnabled(h, "unlockButton"));
    field->forceActiveFocus();
    QTest::keyClick(h.window(), Qt::Key_Return);
    // The timeout is raised to 20 seconds for the unlock; verifiedMedia then shows the unlock
    // itself succeeded even though the verdict is notConfirmed.
    QTRY_COMPARE_WITH_TIMEOUT(h.controller()->verdict(), ProofVerdict::notConfirmed, 20000);
    QVERIFY(h.session->verifiedMedia());
}

void TestViewerHomeControls::backToStartFromEveryFailure() {
    ViewerHarness h;
    QVERIFY(h.start());
    // Unlock screen.
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("a.qvnproof")).path));
    QVERIFY(h.click("startOverButton"));
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::nothingOpen);
    // Start over from the unlock screen also empties the password.
    QVERIFY(h.password().isEmpty());
    // Not found.
    QVERIFY(h.choose(h.writeFile(QStringLiteral("bad.qvnproof"), "QVN")));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::notFound);
    QVERIFY(h.click("startOverButton"));
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::nothingOpen);
    // Changed.
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("b.qvnproof"), true, true).path));
    QVERIFY(h.unlockWith(password));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::changed);
    QVERIFY(h.click("startOverButton"));
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::nothingOpen);
}

void TestViewerHomeControls::cancelledChooserKeepsThePassword() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    h.typePassword(QStringLiteral("typed"));
    // Two ways of cancelling: no answer at all, and an empty path; each must leave the password
    // and the verdict alone.
    for (const auto &answer : {std::optional<QString>(), std::optional<QString>(QString())}) {
        h.answerPick(answer);
        const qsizetype calls = h.host.calls.size();
        h.controller()->choosePackage();
        // Waiting for exactly one more host call proves the chooser was really asked before
        // checking that nothing changed.
        QTRY_COMPARE(h.host.calls.size(), calls + 1);
        deliverPostedEvents();
        QCOMPARE(h.password(), QStringLiteral("typed"));
        QCOMPARE(h.controller()->verdict(), ProofVerdict::locked);
        // Five bullets, one for each character of "typed", show the masked field still holds the
        // text on screen.
        QCOMPARE(h.item("passwordField")->property("text").toString(), QString(5, u'•'));
    }
}

void TestViewerHomeControls::busyDisablesTheControlsThatStartWork() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QMap<QString, bool> enabledWhileBusy;
    QMap<QString, QString> textWhileBusy;
    // The handler runs on every session change but records only the first one seen while busy;
    // once the map is filled, later calls return early.
    connect(h.session.get(), &ViewerSession::changed, h.session.get(), [&] {
        if (!h.session->busy() || !enabledWhileBusy.isEmpty())
            return;
        for (const char *name : {"toolCheckQuorvane", "toolChoosePackage", "dropZone",
                                 "unlockButton", "passwordField"})
            enabledWhileBusy[QString::fromLatin1(name)] = isEnabled(h, name);
        textWhileBusy[QStringLiteral("unlock")] = h.text("unlockButton");
        textWhileBusy[QStringLiteral("dropZone")] = h.text("dropZoneStatus");
    });
    QVERIFY(h.unlockWith(QStringLiteral("wrong")));
    // Each default is the opposite of the expected value, so if no busy snapshot was taken at all
    // the comparison fails.
    QCOMPARE(enabledWhileBusy.value(QStringLiteral("toolCheckQuorvane"), true), false);
    QCOMPARE(enabledWhileBusy.value(QStringLiteral("toolChoosePackage"), true), false);
    QCOMPARE(enabledWhileBusy.value(QStringLiteral("dropZone"), true), false);
    QCOMPARE(enabledWhileBusy.value(QStringLiteral("unlockButton"), true), false);
    // Unlike the controls that start work, the password field stays enabled while a check runs.
    QCOMPARE(enabledWhileBusy.value(QStringLiteral("passwordField"), false), true);
    QCOMPARE(textWhileBusy.value(QStringLiteral("unlock")), checking);
    QCOMPARE(textWhileBusy.value(QStringLiteral("dropZone")), checking);
    // Idle again.
    for (const char *name : {"toolCheckQuorvane", "toolChoosePackage", "dropZone", "unlockButton"})
        QVERIFY2(isEnabled(h, name), name);
    QCOMPARE(h.text("unlockButton"), QStringLiteral("Unlock"));
    QCOMPARE(h.text("dropZoneStatus"), QStringLiteral("SHA-256 · READY"));
}

void TestViewerHomeControls::screenChangeScrollsToTopSameScreenKeepsOffset() {
    // A short window so the page is taller than the view and can scroll.
    ViewerHarness h(QSize(900, 600));
    QVERIFY(h.start());
    QQuickItem *scroll = h.item("pageScroll");
    QVERIFY(scroll);
    // Layout is awaited until the content overflows; before that, contentY could not hold an
    // offset.
    QTRY_VERIFY(scroll->property("contentHeight").toReal() > scroll->height());
    scroll->setProperty("contentY", 120);
    QVERIFY(h.click("howCheckingWorksLink")); // same screen: the offset stays
    QCOMPARE(scroll->property("contentY").toReal(), 120.0);
    // The spy is created after the link click, so it counts only the verdict changes caused by
    // choosing a package.
    QSignalSpy screens(h.controller(), &ViewerController::verdictChanged);
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path)); // busy on and off on welcome, then unlock
    // Busy turning on and off on the welcome screen is not a screen change: only the move to the
    // unlock screen is announced.
    QCOMPARE(screens.size(), 1);
    // A new screen starts scrolled to the top.
    QCOMPARE(scroll->property("contentY").toReal(), 0.0);
}

void TestViewerHomeControls::enterInPasswordFieldUnlocks() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QQuickItem *field = h.item("passwordField");
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    // Each character goes through the window as a key click, so the field's own text handling is
    // what fills the session's password.
    for (const QChar c : password)
        QTest::keyClick(h.window(), c.toLatin1());
    QCOMPARE(h.password(), password);
    QTest::keyClick(h.window(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(h.controller()->verdict(), ProofVerdict::match, 20000);
    // After a match the field is removed, so the password no longer sits in any item on screen.
    QVERIFY(!h.item("passwordField")); // the password is no longer held on screen
}

void TestViewerHomeControls::tabReachesEveryControlInReadingOrder() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    h.typePassword(password); // Unlock takes part once there is one
    // TabFocusReason makes focus arrive as if by the keyboard, the way the Tab presses below move
    // it.
    h.item("toolCheckQuorvane")->forceActiveFocus(Qt::TabFocusReason);
    QStringList order;
    // Ten presses cover the nine controls and land on the first again, showing the chain closes on
    // itself.
    for (int i = 0; i < 10; ++i) {
        QQuickItem *focused = h.window()->activeFocusItem();
        // The focused item may be an inner part of a control; climbing to the nearest named
        // ancestor yields the control's objectName, or "?" if there is none.
        while (focused && focused->objectName().isEmpty())
            focused = focused->parentItem();
        order << (focused ? focused->objectName() : QStringLiteral("?"));
        QTest::keyClick(h.window(), Qt::Key_Tab);
    }
    QCOMPARE(order, (QStringList{"toolCheckQuorvane", "toolChoosePackage", "aboutButton",
                                 "passwordField", "unlockButton", "startOverButton", "dropZone",
                                 "recordDetailsButton", "compareFileButton", "toolCheckQuorvane"}));
    // Space on a focused button runs it: the drop zone opens the chooser.
    h.answerPick(std::nullopt);
    h.item("dropZone")->forceActiveFocus(Qt::TabFocusReason);
    const qsizetype calls = h.host.calls.size();
    QTest::keyClick(h.window(), Qt::Key_Space);
    QTRY_COMPARE(h.host.calls.size(), calls + 1);
    // Return on the same focused drop zone runs it a second time, giving a second host call.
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
    // Beyond being non-empty, the password field's accessible name is a fixed sentence.
    QCOMPARE(
        QAccessible::queryAccessibleInterface(h.item("passwordField"))->text(QAccessible::Name),
        QStringLiteral("Password or unlock key"));
}

// After a package opens, what is typed goes to the password field, without a
// Tab first; also when the package follows an earlier verdict.
void TestViewerHomeControls::theUnlockScreenTakesThePassword() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    // The second round opens the package again after a match, the earlier verdict the header
    // comment mentions.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(h.choose(p.path));
        QCOMPARE(h.controller()->verdict(), ProofVerdict::locked);
        QTRY_VERIFY(h.item("passwordField")->hasActiveFocus());
        // The field is emptied so the keystrokes that follow form the password exactly.
        h.typePassword(QString());
        for (const QChar c : password)
            QTest::keyClick(h.window(), c.toLatin1());
        QTest::keyClick(h.window(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(h.controller()->verdict(), ProofVerdict::match, 20000);
    }
}

void TestViewerHomeControls::cancelButtonStopsARunningUnlock() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QByteArray media = pictureBytes(32, 32);
    V1SealOptions options;
    options.mime = QStringLiteral("image/png");
    options.iterations = 3000000; // long enough to press Cancel
    const QString path = h.writeFile(QStringLiteral("long.qvnproof"), sealV1(media, options).bytes);
    QVERIFY(h.choose(path));
    h.typePassword(password);
    // The cancel button exists only while an unlock runs.
    QVERIFY(!h.item("cancelUnlockButton"));
    h.controller()->unlock()->unlock(password);
    QTRY_VERIFY(h.item("cancelUnlockButton"));
    QCOMPARE(h.text("cancelUnlockButton"), QStringLiteral("Cancel"));
    QVERIFY(isEnabled(h, "cancelUnlockButton"));
    QVERIFY(!isEnabled(h, "unlockButton"));
    // Small media: no progress bar is shown for it.
    QVERIFY(!h.item("unlockProgress")); // small media: no progress bar
    QVERIFY(h.click("cancelUnlockButton"));
    // After cancel, busy is allowed up to 20 seconds to end; the verdict stays locked and no media
    // is kept.
    QTRY_VERIFY_WITH_TIMEOUT(!h.session->busy(), 20000);
    QCOMPARE(h.controller()->verdict(), ProofVerdict::locked);
    QVERIFY(!h.session->verifiedMedia());
    QVERIFY(!h.item("cancelUnlockButton"));
}

void TestViewerHomeControls::saveCopiesTheVerifiedMedia() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QVERIFY(h.unlockWith(password));
    const QString destination = h.dir.filePath(QStringLiteral("saved.png"));
    h.answerSave(destination);
    QVERIFY(h.click("saveButton"));
    QTRY_VERIFY(QFile::exists(destination));
    QFile saved(destination);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), p.media);
    // The last host call is the save dialog, showing the destination came from the host's answer.
    const toolkit::MethodCall &call = h.host.calls.constLast();
    QCOMPARE(call.method, QStringLiteral("chooseSavePath"));
    QTRY_COMPARE(h.text("saveMessage"), QStringLiteral("Saved to ") + destination);
    QVERIFY(!h.controller()->save()->failed());
    // Its folder opens in the file manager.
    UrlCatcher opened;
    // Routing file URLs to the catcher stops a real file manager opening; the handler is removed
    // right after the click so later code is not affected.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    QVERIFY(h.click("openFolderButton"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The URL opened is the folder holding the copy, not the copy itself.
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(h.dir.path())});
    QVERIFY(!h.item("folderProblem"));
    // Without a file manager, the window says so and where the copy is.
    h.controller()->save()->setFolderOpener([](const QUrl &) { return false; });
    QVERIFY(h.click("openFolderButton"));
    QTRY_COMPARE(h.text("folderProblem"),
                 QStringLiteral("No file manager could open the folder. The copy is in %1.")
                     .arg(h.dir.path()));
    // A cancelled save dialog changes nothing.
    h.answerSave(std::nullopt);
    QVERIFY(h.click("saveButton"));
    deliverPostedEvents();
    QCOMPARE(h.controller()->verdict(), ProofVerdict::match);
    QCOMPARE(h.text("saveMessage"), QStringLiteral("Saved to ") + destination);
    // A refused save says why in the window, and the package stays as it was.
    const QByteArray package = readFileOrDie(p.path);
    // Saving onto the package's own path is refused; the byte comparison afterwards shows the
    // package was not touched.
    h.answerSave(p.path);
    QVERIFY(h.click("saveButton"));
    QTRY_VERIFY(h.controller()->save()->failed());
    QCOMPARE(h.text("saveMessage"),
             QStringLiteral("The media was not saved (cannot save to %1: it is the package "
                            "itself). Choose another folder or name and try again.")
                 .arg(p.path));
    // After a failed save there is no folder to open, so that button is gone.
    QVERIFY(!h.item("openFolderButton"));
    QCOMPARE(readFileOrDie(p.path), package);
    // The message belongs to the media it was about.
    QVERIFY(h.unlockWith(password));
    // Unlocking again, even the same package, removes the save message.
    QVERIFY(!h.item("saveMessage"));
}

// A package replaced on disk after it was opened is not checked; the screen
// offers to open what is there now.
void TestViewerHomeControls::aChangedPackageCanBeOpenedAgain() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    QVERIFY(!h.item("reopenButton"));
    // The false flag gives a package with no record; its bytes then replace the opened file on
    // disk.
    const Package other = pngPackage(h, QStringLiteral("b.qvnproof"), false);
    QVERIFY(QFile::remove(p.path));
    QVERIFY(QFile::copy(other.path, p.path));

    // The unlock call returns, but the session reports the replaced file and the screen stays
    // locked.
    QVERIFY(h.unlockWith(password));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::locked);
    QCOMPARE(h.text("unlockError"), PackageChangedError::text());
    QVERIFY(h.click("reopenButton"));
    // Reopening reads what is on disk now; the test waits until the button is gone and the session
    // is idle.
    QTRY_VERIFY(!h.item("reopenButton") && !h.session->busy());
    QVERIFY(!h.session->error());
    QVERIFY(h.password().isEmpty());
    QVERIFY(h.unlockWith(password));
    // The new content is checked as itself: it has no record, so the verdict is notConfirmed.
    QCOMPARE(h.controller()->verdict(), ProofVerdict::notConfirmed); // no record
}

void TestViewerHomeControls::pendingPathIsOpenedAtStart() {
    ViewerHarness h;
    const Package p = pngPackage(h, QStringLiteral("queued.qvnproof"));
    const QString notes = h.writeFile(QStringLiteral("notes.txt"), "not a package");
    // Paths queued before start; the text file comes first to show non-packages are passed over
    // and counted.
    h.host.pending << notes << p.path;
    QVERIFY(h.start());
    QTRY_COMPARE_WITH_TIMEOUT(h.controller()->verdict(), ProofVerdict::locked, 20000);
    // The preview's source path names the file that was actually opened.
    QCOMPARE(h.session->preview()->sourcePath.value_or(QString()), p.path);
    QCOMPARE(h.controller()->notice(),
             QStringLiteral("Opened “queued.qvnproof”; 1 other file was not opened."));
    // A push from the host opens at once; a package is known by its header too.
    const Package q = pngPackage(h, QStringLiteral("pushed.qvnproof"));
    const QString bare = h.dir.filePath(QStringLiteral("pushed-without-extension"));
    // Renaming drops the extension, so only the file's header marks it as a package.
    QVERIFY(QFile::rename(q.path, bare));
    // p.path is also a package, so it is not counted as left out; only the text file is.
    h.host.pushOpen({notes, bare, p.path});
    QTRY_COMPARE_WITH_TIMEOUT(h.session->preview()->sourcePath.value_or(QString()), bare, 20000);
    // The other package joins the window's list: only the text file is left out.
    QCOMPARE(h.controller()->notice(),
             QStringLiteral("Opened “pushed-without-extension”; 1 other file was not opened."));
    // Files none of which is a package change nothing but the notice.
    h.host.pushOpen({notes});
    // Only a non-package: the notice changes and the open package stays open.
    QTRY_COMPARE(h.controller()->notice(),
                 QStringLiteral("“notes.txt” is not a .qvnproof package: only packages can be "
                                "opened here."));
    QCOMPARE(h.session->preview()->sourcePath.value_or(QString()), bare);
}

// Else Enter would send the last package's password to the new one.
void TestViewerHomeControls::anOpenFromTheDesktopClearsThePassword() {
    ViewerHarness h;
    QVERIFY(h.start());
    const Package p = pngPackage(h, QStringLiteral("a.qvnproof"));
    QVERIFY(h.choose(p.path));
    h.typePassword(QStringLiteral("typed"));
    const Package q = pngPackage(h, QStringLiteral("pushed.qvnproof"));
    h.host.pushOpen({q.path});
    // The session is polled until it shows the pushed package, so the password check below sees
    // the state after the open.
    QTRY_COMPARE_WITH_TIMEOUT(h.session->preview()->sourcePath.value_or(QString()), q.path, 20000);
    QCOMPARE(h.password(), QString());
    // The session's password is cleared at once; the field's text is checked after posted events
    // reach it.
    deliverPostedEvents();
    QCOMPARE(h.item("passwordField")->property("text").toString(), QString());
}

void TestViewerHomeControls::progressBarForLargePackages() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QString path = h.dir.filePath(QStringLiteral("large.qvnproof"));
    // Media 1024 bytes over the threshold, so the progress bar must appear.
    sealV2ToFile(path, UnlockModel::progressBarMediaBytes + 1024, V2SealOptions());
    QVERIFY(h.choose(path));
    QVERIFY(!h.item("unlockProgress"));
    bool barShown = false;
    qreal largest = 0;
    // On each progress signal the handler notes whether the bar was present while busy and keeps
    // the largest value it showed.
    connect(h.controller()->unlock(), &UnlockModel::progressChanged, h.controller(), [&] {
        QQuickItem *bar = h.item("unlockProgress");
        barShown = barShown || (bar && h.session->busy());
        if (bar)
            largest = std::max(largest, bar->property("value").toReal());
    });
    QVERIFY(h.unlockWith(password));
    QVERIFY(barShown);
    QVERIFY(largest > 0);
    // When the unlock ends the bar is removed again.
    QVERIFY(!h.item("unlockProgress"));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::notConfirmed);
}

QTEST_MAIN(TestViewerHomeControls)
#include "tst_viewer_home_controls.moc"

// Each screen starts with a heading, named for assistive technology.
void TestViewerHomeControls::everyScreenAnnouncesAHeading() {
    ViewerHarness h;
    QVERIFY(h.start());
    QStringList seen;
    // The toolbar's name comes first on every screen, then the screen's own.
    const auto screenHeading = [&] {
        const QStringList headings = headingsOf(h);
        return headings.value(0) == QLatin1String("QuorvaneFile Viewer") ? headings.value(1)
                                                                         : QString();
    };
    // Each verdict must show a non-empty heading that differs from every heading seen before.
    const auto expectHeading = [&](ProofVerdict verdict) {
        QTRY_COMPARE(h.controller()->verdict(), verdict);
        const QString heading = screenHeading();
        QVERIFY2(!heading.trimmed().isEmpty(), qPrintable(screenName(verdict)));
        QVERIFY2(!seen.contains(heading), qPrintable(heading)); // each its own
        seen << heading;
    };
    expectHeading(ProofVerdict::nothingOpen);
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("a.qvnproof")).path));
    expectHeading(ProofVerdict::locked);
    QVERIFY(h.unlockWith(password));
    expectHeading(ProofVerdict::match);
    // As in the other tests, false gives a package with no record, so notConfirmed; two true flags
    // give a changed package.
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("b.qvnproof"), false).path));
    QVERIFY(h.unlockWith(password));
    expectHeading(ProofVerdict::notConfirmed);
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("c.qvnproof"), true, true).path));
    QVERIFY(h.unlockWith(password));
    expectHeading(ProofVerdict::changed);
    QVERIFY(h.choose(h.writeFile(QStringLiteral("bad.qvnproof"), "QVN")));
    expectHeading(ProofVerdict::notFound);
}
