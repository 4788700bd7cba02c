// The media panel's player over real files: a short Motion-JPEG clip and a WAV
// tone made in code, played by Qt Multimedia.
#include "support/media_fixtures.h"
#include "support/package_writer.h"
#include "support/posted_events.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "support/viewer_harness.h"
#include "verifier/session/viewer_session.h"
#include "viewer/app/viewer_app.h"
#include "viewer/media/playback_controller.h"
#include "viewer/models/viewer_home.h"

#include <QAccessible>
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace qvn;
using namespace qvn::test;

namespace {

// Passed to unlockWith for every package these tests open.
const QString password = QStringLiteral("correct horse battery staple");

// Seals `media` as a v1 package whose proof record carries the media's SHA-256 hex, byte count and
// MIME type, writes it as name.qvnproof, chooses it and unlocks it. It returns true only when the
// file is chosen, the unlock succeeds and the session then holds verified media. The && chain
// stops at the first step that fails, so a false result does not say which step it was.
bool openVerified(ViewerHarness &h, const QString &name, const QByteArray &media,
                  const QString &mime) {
    V1SealOptions options;
    options.mime = mime;
    options.title = name;
    options.proof = signedProofRecord(sha256Hex(media), media.size(), mime);
    return h.choose(h.writeFile(name + ".qvnproof", sealV1(media, options).bytes)) &&
           h.unlockWith(password) && h.session->verifiedMedia();
}

// Reads one kind of text from the item's accessibility interface. A null item, or one with no
// interface, gives an empty string, so a missing item compares equal to an empty description.
QString accessibleText(QQuickItem *item, QAccessible::Text kind) {
    QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return face ? face->text(kind) : QString();
}

// Whether a visible item under `item` shows `text`.
bool shows(QQuickItem *item, const QString &text) {
    // A hidden item hides its whole subtree, so the search stops here without visiting children,
    // even one whose text matches.
    if (!item->isVisible())
        return false;
    // An item with no text property gives an invalid variant, whose string is empty, so such items
    // match only an empty `text`.
    if (item->property("text").toString() == text)
        return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&](QQuickItem *child) { return shows(child, text); });
}

// Counts the QMediaPlayer objects anywhere under the controller, since findChildren searches
// recursively by default. Callers wrap it in QTRY because a replaced or released player may be
// deleted later, not at once.
int livePlayers(ViewerHarness &h) {
    return int(h.controller()->findChildren<QMediaPlayer *>().size());
}

} // namespace

// Each slot builds its own harness and package, so no state passes from one test to the next.
class TestMediaPlayback : public QObject {
    Q_OBJECT
private slots:
    void videoShowsItsPictureAfterPlay();
    void audioSaysWhatItDoesOnlyToAssistiveTechnology();
    void secondPlayReplacesTheFirst();
    void doneReleasesThePlayer();
    void oneButtonPlaysPausesAndReplays();
    void seekMuteAndVolume();
    void thePlayedPartIsHighlighted();
    void keys_data();
    void keys();
    void playingAgainKeepsTheScrollOffset();
    void aClipThatCannotPlaySaysSo();
    void clockText_data();
    void clockText();
};

void TestMediaPlayback::videoShowsItsPictureAfterPlay() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("clip"), mjpegAvi(160, 120, 30),
                         QStringLiteral("video/x-msvideo")));
    QCOMPARE(h.text("playButton"), QStringLiteral("Play"));
    // Before Play there is neither a video item nor a player: both appear only after Play.
    QVERIFY(!h.item("videoOutput"));
    QVERIFY(!h.controller()->media()->playback()->player());
    QVERIFY(h.click("playButton"));
    // The 15 s timeouts leave the multimedia backend time to load the file.
    QTRY_VERIFY_WITH_TIMEOUT(h.controller()->media()->playback()->initialised(), 15000);
    QVERIFY(h.controller()->media()->playback()->showVideo());
    QTRY_VERIFY(h.item("videoOutput"));
    // The aspect comes from the clip's 160 × 120 frames, 4:3 or about 1.333, and is known only
    // once the media has loaded.
    QTRY_COMPARE_WITH_TIMEOUT(h.controller()->media()->playback()->videoAspect(), 160.0 / 120.0,
                              15000);
    QVERIFY(h.item("playButton")->isEnabled());
    // The audio indicator stays absent when the media is video.
    QVERIFY(!h.item("playingAudio"));
    // The media area stays at most 320 high while the clip plays.
    QVERIFY(h.item("mediaArea")->height() <= 320);
}

void TestMediaPlayback::audioSaysWhatItDoesOnlyToAssistiveTechnology() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("tone"), wavTone(1500), QStringLiteral("audio/wav")));
    // Before Play the player has no description for assistive technology.
    QCOMPARE(accessibleText(h.item("player"), QAccessible::Description), QString());
    QVERIFY(h.click("playButton"));
    PlaybackController *playback = h.controller()->media()->playback();
    QTRY_VERIFY_WITH_TIMEOUT(playback->playing(), 15000);
    QCOMPARE(playback->description(), QStringLiteral("Playing audio."));
    // Said to assistive technology, never beside the controls.
    QTRY_COMPARE(accessibleText(h.item("player"), QAccessible::Description),
                 QStringLiteral("Playing audio."));
    QCOMPARE(accessibleText(h.item("player"), QAccessible::Name), QStringLiteral("Audio player"));
    // The search starts at the window's content item, so any visible text in the scene would be
    // found.
    QVERIFY(!shows(h.window()->contentItem(), QStringLiteral("Playing audio.")));
    QVERIFY(!h.item("videoOutput"));
    QCOMPARE(h.text("playButton"), QStringLiteral("Pause"));
    // Play stays enabled while busy; busy does not touch the player.
    QVERIFY(h.item("playButton")->isEnabled());
}

void TestMediaPlayback::secondPlayReplacesTheFirst() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("tone"), wavTone(1500), QStringLiteral("audio/wav")));
    // Play is called twice without waiting, so the second call comes while the first player is
    // still loading.
    h.controller()->media()->play();
    QMediaPlayer *first = h.controller()->media()->playback()->player();
    QVERIFY(first);
    h.controller()->media()->play();
    QMediaPlayer *second = h.controller()->media()->playback()->player();
    QVERIFY(second && second != first);
    QTRY_VERIFY_WITH_TIMEOUT(h.controller()->media()->playback()->initialised(), 15000);
    // The first player must be gone, not merely replaced; its deletion may be deferred, hence
    // QTRY.
    QTRY_COMPARE(livePlayers(h), 1);
    QCOMPARE(h.controller()->media()->playback()->player(), second);
    // The player plays the file the session verified.
    QCOMPARE(h.controller()->media()->playback()->path(), h.session->verifiedMedia()->path);
}

void TestMediaPlayback::doneReleasesThePlayer() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("clip"), mjpegAvi(160, 120, 30),
                         QStringLiteral("video/x-msvideo")));
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY_WITH_TIMEOUT(h.controller()->media()->playback()->initialised(), 15000);
    QVERIFY(h.click("doneButton"));
    // Done returns the viewer to nothingOpen.
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::nothingOpen);
    QVERIFY(!h.controller()->media()->playback()->player());
    // The path is cleared along with the player.
    QCOMPARE(h.controller()->media()->playback()->path(), QString());
    // No player object is left under the controller.
    QTRY_COMPARE(livePlayers(h), 0);
    QVERIFY(!h.item("videoOutput"));
}

// Play, then Pause and Play in turn; Replay at the end plays from the start.
void TestMediaPlayback::oneButtonPlaysPausesAndReplays() {
    ViewerHarness h;
    QVERIFY(h.start());
    // wavTone takes milliseconds, as the 3000 ms duration in seekMuteAndVolume shows, so this tone
    // is 1.2 s long and reaches its end within the timeout.
    QVERIFY(openVerified(h, QStringLiteral("tone"), wavTone(1200), QStringLiteral("audio/wav")));
    PlaybackController *playback = h.controller()->media()->playback();
    // Play, Pause and Replay are one button, not several.
    QCOMPARE(h.items("playButton").size(), 1);
    QCOMPARE(h.text("playButton"), QStringLiteral("Play"));
    QCOMPARE(playback->toggleIcon(), QStringLiteral("play"));
    QVERIFY(h.click("playButton"));
    // The label turns to Pause at once, while the player is still starting and playing() is not
    // yet true.
    QCOMPARE(h.text("playButton"), QStringLiteral("Pause")); // starting
    QTRY_VERIFY_WITH_TIMEOUT(playback->playing(), 15000);
    QCOMPARE(h.items("playButton").size(), 1);
    QCOMPARE(playback->toggleIcon(), QStringLiteral("pause"));

    QVERIFY(h.click("playButton"));
    QTRY_VERIFY(!playback->playing());
    QCOMPARE(h.text("playButton"), QStringLiteral("Play"));
    // After a pause the description changes too, not only the label.
    QCOMPARE(playback->description(), QStringLiteral("Audio paused."));
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY(playback->playing());

    // At the end the button offers Replay and the description says so.
    QTRY_VERIFY_WITH_TIMEOUT(playback->atEnd(), 15000);
    QCOMPARE(h.text("playButton"), QStringLiteral("Replay"));
    QCOMPARE(playback->toggleIcon(), QStringLiteral("replay"));
    QCOMPARE(playback->description(), QStringLiteral("Audio played to the end."));
    QMediaPlayer *player = playback->player();
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY(playback->playing());
    // Replay restarts from zero. Resuming at the end would leave the position near 1200, so
    // anything under 1000 shows a restart.
    QVERIFY(playback->position() < 1000);
    QCOMPARE(playback->player(), player); // the same player, from the start
    QCOMPARE(h.text("playButton"), QStringLiteral("Pause"));
}

void TestMediaPlayback::seekMuteAndVolume() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("tone"), wavTone(3000), QStringLiteral("audio/wav")));
    // The seek and volume controls appear only after Play.
    QVERIFY(!h.item("playbackControls"));
    QVERIFY(h.click("playButton"));
    PlaybackController *playback = h.controller()->media()->playback();
    QTRY_VERIFY_WITH_TIMEOUT(playback->playing(), 15000);
    QTRY_VERIFY(h.item("playbackControls"));
    // The duration matches the 3000 ms tone.
    QTRY_COMPARE(playback->duration(), 3000);
    // The time text is position / duration. The part after '/' is the duration: 3000 ms is 3 s,
    // shown as 0:03.
    QTRY_COMPARE(h.text("playbackTime").section(QLatin1Char('/'), 1).trimmed(),
                 QStringLiteral("0:03"));
    // Pausing before the seek keeps the position at 2000 while it is checked.
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY(!playback->playing());
    playback->seek(2000);
    QTRY_COMPARE(playback->position(), 2000);
    // The position bar's value is in milliseconds, the same unit as position().
    QTRY_COMPARE(h.item("positionBar")->property("value").toReal(), 2000.0);

    QVERIFY(h.click("muteButton"));
    // Mute reaches the player's audio output, not only the button's label.
    QVERIFY(playback->player()->audioOutput()->isMuted());
    QCOMPARE(h.text("muteButton"), QStringLiteral("Unmute"));
    // The slider's value is heard on a perceived scale.
    QCOMPARE(h.item("volumeBar")->property("value").toReal(), 1.0);
    // The slider holds 0.5, but the audio output gets 0.5 converted from the logarithmic scale to
    // the linear one.
    playback->setVolume(0.5);
    QCOMPARE(h.item("volumeBar")->property("value").toReal(), 0.5);
    const float linear = float(
        QAudio::convertVolume(0.5, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale));
    QCOMPARE(playback->player()->audioOutput()->volume(), linear);
    // A volume above the range is clamped to 1.0.
    playback->setVolume(7);
    QCOMPARE(playback->volume(), 1.0);
    // Set back to 0.5 so the new player below can be compared with `linear`.
    playback->setVolume(0.5);
    // A new player keeps the sound as it was.
    h.controller()->media()->release();
    h.controller()->media()->play();
    QTRY_VERIFY_WITH_TIMEOUT(playback->initialised(), 15000);
    QVERIFY(playback->player()->audioOutput()->isMuted());
    QCOMPARE(playback->player()->audioOutput()->volume(), linear);
}

// The part of the position bar before its handle is the highlighted one.
void TestMediaPlayback::thePlayedPartIsHighlighted() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("tone"), wavTone(3000), QStringLiteral("audio/wav")));
    QVERIFY(h.click("playButton"));
    PlaybackController *playback = h.controller()->media()->playback();
    QTRY_VERIFY_WITH_TIMEOUT(playback->playing(), 15000);
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY(!playback->playing());
    QTRY_COMPARE(playback->duration(), 3000);
    // 750 ms of the 3000 ms tone is a quarter, so the played part should be a quarter of the
    // track's width.
    playback->seek(750);
    QTRY_COMPARE(playback->position(), 750);
    QQuickItem *bar = h.item("positionBar");
    auto *played = bar->findChild<QQuickItem *>(QStringLiteral("sliderPlayed"));
    auto *track = bar->findChild<QQuickItem *>(QStringLiteral("sliderTrack"));
    QVERIFY(played && track);
    QTRY_COMPARE(played->width(), track->width() / 4);
    // The played part starts at the track's left edge.
    QCOMPARE(played->x(), 0.0);
    // The played part is drawn in a colour the rest of the track does not use.
    QVERIFY(played->property("color").value<QColor>() != track->property("color").value<QColor>());
}

// Keys go to the player while one of its controls has the focus: Space
// plays and pauses, Left and Right seek, Up and Down change the volume.
void TestMediaPlayback::keys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<qint64>("position"); // when paused
    QTest::addColumn<qreal>("volume");
    // Marks rows where the key starts playback. keys() checks the position only when paused, so
    // this value is never compared.
    const qint64 still = -1;
    // Each row starts paused at 2000 ms of a 12000 ms tone with the volume at 0.5.
    QTest::newRow("space on the button")
        << "playButton" << int(Qt::Key_Space) << true << still << 0.5;
    QTest::newRow("space on the volume")
        << "volumeBar" << int(Qt::Key_Space) << true << still << 0.5;
    QTest::newRow("right on the position")
        << "positionBar" << int(Qt::Key_Right) << false << qint64(7000) << 0.5;
    QTest::newRow("left on the button")
        << "playButton" << int(Qt::Key_Left) << false << qint64(0) << 0.5;
    QTest::newRow("up on the volume")
        << "volumeBar" << int(Qt::Key_Up) << false << qint64(2000) << 0.6;
    QTest::newRow("down on the mute button")
        << "muteButton" << int(Qt::Key_Down) << false << qint64(2000) << 0.4;
    // With the focus on Save, Right reaches no player control, so nothing changes.
    QTest::newRow("outside the player")
        << "saveButton" << int(Qt::Key_Right) << false << qint64(2000) << 0.5;
}

void TestMediaPlayback::keys() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, playing);
    QFETCH(qint64, position);
    QFETCH(qreal, volume);
    ViewerHarness h;
    QVERIFY(h.start());
    // A 12 s tone leaves room for a 5 s step forward from 2000 ms without reaching the end.
    QVERIFY(openVerified(h, QStringLiteral("tone"), wavTone(12000), QStringLiteral("audio/wav")));
    PlaybackController *playback = h.controller()->media()->playback();
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY_WITH_TIMEOUT(playback->playing(), 15000);
    // Paused through the controller, so the key under test is the only input sent to the window.
    playback->toggle();
    QTRY_VERIFY(!playback->playing());
    QTRY_COMPARE(playback->duration(), 12000);
    playback->seek(2000);
    QTRY_COMPARE(playback->position(), 2000);
    playback->setVolume(0.5);
    QQuickItem *target = h.item(focus);
    QVERIFY(target);
    // Focus is forced on the named control so the key goes to it and nowhere else.
    target->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(target->hasActiveFocus());
    // keyClick on the window is delivered to the item that holds active focus.
    QTest::keyClick(h.window(), Qt::Key(key));
    QTRY_COMPARE(playback->playing(), playing);
    // While playing, the position keeps moving, so it is compared only when the key left the
    // player paused.
    if (!playing)
        QTRY_COMPARE(playback->position(), position);
    // qFuzzyCompare absorbs the rounding of 0.5 ± 0.1.
    QVERIFY(qFuzzyCompare(playback->volume(), volume));
}

// Play changes nothing but the media: the page stays where the user scrolled it.
void TestMediaPlayback::playingAgainKeepsTheScrollOffset() {
    // A 900 × 600 window makes the page taller than its view, so it can scroll.
    ViewerHarness h(QSize(900, 600));
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("clip"), mjpegAvi(160, 120, 30),
                         QStringLiteral("video/x-msvideo")));
    QQuickItem *scroll = h.item("pageScroll");
    // The content must be at least 150 px taller than the view for the scroll below to move it.
    QTRY_VERIFY(scroll->property("contentHeight").toReal() > scroll->height() + 150);
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY_WITH_TIMEOUT(h.controller()->media()->playback()->showVideo(), 15000);
    QTRY_VERIFY(scroll->property("contentHeight").toReal() > scroll->height() + 150);
    // Scrolled down until Play is at the top, the picture above it out of view.
    QQuickItem *play = h.item("playButton");
    // Play's top edge in the coordinates of the scrolled content, which is what contentY measures.
    const qreal playTop = play->mapToItem(h.item("screenContent"), QPointF()).y();
    // The largest contentY the view can take.
    const qreal end = scroll->property("contentHeight").toReal() - scroll->height();
    // Puts Play 20 px below the top, but never past the end. For example, a playTop of 700 with an
    // end of 500 gives 500. The floor makes it whole pixels, so the final comparison can be exact.
    const qreal offset = std::floor(std::min(end, playTop - 20));
    scroll->setProperty("contentY", offset);
    // The second click must leave the page where it was scrolled.
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY_WITH_TIMEOUT(h.controller()->media()->playback()->showVideo(), 15000);
    // Posted events are delivered first, so any deferred scroll change happens before the
    // comparison.
    deliverPostedEvents();
    QCOMPARE(scroll->property("contentY").toReal(), offset);
}

void TestMediaPlayback::aClipThatCannotPlaySaysSo() {
    ViewerHarness h;
    QVERIFY(h.start());
    // 4096 'x' bytes labelled video/mp4: the proof matches these bytes, so they pass verification,
    // but they are not a playable clip.
    QVERIFY(openVerified(h, QStringLiteral("broken"), QByteArray(4096, 'x'),
                         QStringLiteral("video/mp4")));
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY_WITH_TIMEOUT(h.item("playbackNotice"), 15000);
    // Only the start of the notice is fixed; the text inside the parentheses is not checked.
    QVERIFY(
        h.text("playbackNotice").startsWith(QStringLiteral("This clip cannot be played here (")));
    // On failure neither the audio indicator nor the controls are shown.
    QVERIFY(!h.item("playingAudio"));
    QVERIFY(!h.item("playbackControls"));
    QVERIFY(!h.controller()->media()->playback()->playing());
}

void TestMediaPlayback::clockText_data() {
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << "0:00";
    // Milliseconds are cut down to whole seconds, so 999 ms still reads 0:00.
    QTest::newRow("under a second") << qint64(999) << "0:00";
    // 83000 ms is 83 s, which is 1 min 23 s.
    QTest::newRow("minutes") << qint64(83'000) << "1:23";
    // From one hour on, an hours field appears and the minutes are padded to two digits.
    QTest::newRow("an hour") << qint64(3'600'000) << "1:00:00";
    // 7 200 000 + 300 000 + 7 000 = 7 507 000 ms, which is 2 h 5 min 7 s.
    QTest::newRow("hours") << qint64(2 * 3'600'000 + 5 * 60'000 + 7'000) << "2:05:07";
    // An unknown time, given as −1, reads as zero.
    QTest::newRow("unknown") << qint64(-1) << "0:00";
}
void TestMediaPlayback::clockText() {
    QFETCH(qint64, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(PlaybackController::clockText(milliseconds), text);
}

QTEST_MAIN(TestMediaPlayback)
#include "tst_media_playback.moc"
