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

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QQuickItem>
#include <QtTest>

#include <cmath>

using namespace qvn;
using namespace qvn::test;

namespace {

const QString password = QStringLiteral("correct horse battery staple");

bool openVerified(ViewerHarness &h, const QString &name, const QByteArray &media,
                  const QString &mime) {
    V1SealOptions options;
    options.mime = mime;
    options.title = name;
    options.proof = signedProofRecord(sha256Hex(media), media.size(), mime);
    return h.choose(h.writeFile(name + ".qvnproof", sealV1(media, options).bytes)) &&
           h.unlockWith(password) && h.session->verifiedMedia();
}

int livePlayers(ViewerHarness &h) {
    return int(h.controller()->findChildren<QMediaPlayer *>().size());
}

} // namespace

class TestMediaPlayback : public QObject {
    Q_OBJECT
private slots:
    void videoShowsItsPictureAfterPlay();
    void audioSaysPlayingAudio();
    void secondPlayReplacesTheFirst();
    void doneReleasesThePlayer();
    void pauseResumeSeekAndMute();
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
    QVERIFY(!h.item("videoOutput"));
    QVERIFY(!h.controller()->media()->playback()->player());
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY_WITH_TIMEOUT(h.controller()->media()->playback()->initialised(), 15000);
    QVERIFY(h.controller()->media()->playback()->showVideo());
    QTRY_VERIFY(h.item("videoOutput"));
    QTRY_COMPARE_WITH_TIMEOUT(h.controller()->media()->playback()->videoAspect(), 160.0 / 120.0,
                              15000);
    QVERIFY(h.item("playButton")->isEnabled());
    QVERIFY(!h.item("playingAudio"));
    QVERIFY(h.item("mediaArea")->height() <= 320);
}

void TestMediaPlayback::audioSaysPlayingAudio() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("tone"), wavTone(1500), QStringLiteral("audio/wav")));
    QVERIFY(!h.item("playingAudio"));
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY_WITH_TIMEOUT(h.item("playingAudio"), 15000);
    QCOMPARE(h.text("playingAudio"), QStringLiteral("Playing audio."));
    QCOMPARE(h.item("playingAudio")->property("color").value<QColor>().rgba(), 0xFF39FF14u);
    QVERIFY(!h.item("videoOutput"));
    // Play stays enabled while busy; busy does not touch the player.
    QVERIFY(h.item("playButton")->isEnabled());
}

void TestMediaPlayback::secondPlayReplacesTheFirst() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("tone"), wavTone(1500), QStringLiteral("audio/wav")));
    h.controller()->media()->play();
    QMediaPlayer *first = h.controller()->media()->playback()->player();
    QVERIFY(first);
    h.controller()->media()->play();
    QMediaPlayer *second = h.controller()->media()->playback()->player();
    QVERIFY(second && second != first);
    QTRY_VERIFY_WITH_TIMEOUT(h.controller()->media()->playback()->initialised(), 15000);
    QTRY_COMPARE(livePlayers(h), 1);
    QCOMPARE(h.controller()->media()->playback()->player(), second);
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
    QTRY_COMPARE(h.controller()->verdict(), ProofVerdict::nothingOpen);
    QVERIFY(!h.controller()->media()->playback()->player());
    QCOMPARE(h.controller()->media()->playback()->path(), QString());
    QTRY_COMPARE(livePlayers(h), 0);
    QVERIFY(!h.item("videoOutput"));
}

void TestMediaPlayback::pauseResumeSeekAndMute() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("tone"), wavTone(3000), QStringLiteral("audio/wav")));
    QVERIFY(!h.item("playbackControls"));
    QVERIFY(h.click("playButton"));
    PlaybackController *playback = h.controller()->media()->playback();
    QTRY_VERIFY_WITH_TIMEOUT(playback->playing(), 15000);
    QTRY_VERIFY(h.item("playbackControls"));
    QTRY_COMPARE(playback->duration(), 3000);
    QTRY_COMPARE(h.text("playbackTime").section(QLatin1Char('/'), 1).trimmed(),
                 QStringLiteral("0:03"));
    QCOMPARE(h.text("pauseButton"), QStringLiteral("Pause"));

    QVERIFY(h.click("pauseButton"));
    QTRY_VERIFY(!playback->playing());
    QCOMPARE(h.text("pauseButton"), QStringLiteral("Resume"));
    QCOMPARE(h.text("playingAudio"), QStringLiteral("Audio paused."));
    playback->seek(2000);
    QTRY_COMPARE(playback->position(), 2000);
    QTRY_COMPARE(h.item("positionBar")->property("value").toReal(), 2000.0);
    QVERIFY(h.click("pauseButton"));
    QTRY_VERIFY(playback->playing());
    QCOMPARE(h.text("playingAudio"), QStringLiteral("Playing audio."));

    QVERIFY(h.click("muteButton"));
    QVERIFY(playback->player()->audioOutput()->isMuted());
    QCOMPARE(h.text("muteButton"), QStringLiteral("Unmute"));
    // A new Play keeps the sound off.
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY_WITH_TIMEOUT(playback->initialised(), 15000);
    QVERIFY(playback->player()->audioOutput()->isMuted());
}

// Play changes nothing but the media: the page stays where the user scrolled it.
void TestMediaPlayback::playingAgainKeepsTheScrollOffset() {
    ViewerHarness h(QSize(900, 600));
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("clip"), mjpegAvi(160, 120, 30),
                         QStringLiteral("video/x-msvideo")));
    QQuickItem *scroll = h.item("pageScroll");
    QTRY_VERIFY(scroll->property("contentHeight").toReal() > scroll->height() + 150);
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY_WITH_TIMEOUT(h.controller()->media()->playback()->showVideo(), 15000);
    QTRY_VERIFY(scroll->property("contentHeight").toReal() > scroll->height() + 150);
    // Scrolled down until Play is at the top, the picture above it out of view.
    QQuickItem *play = h.item("playButton");
    const qreal playTop = play->mapToItem(h.item("screenContent"), QPointF()).y();
    const qreal end = scroll->property("contentHeight").toReal() - scroll->height();
    const qreal offset = std::floor(std::min(end, playTop - 20));
    scroll->setProperty("contentY", offset);
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY_WITH_TIMEOUT(h.controller()->media()->playback()->showVideo(), 15000);
    deliverPostedEvents();
    QCOMPARE(scroll->property("contentY").toReal(), offset);
}

void TestMediaPlayback::aClipThatCannotPlaySaysSo() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("broken"), QByteArray(4096, 'x'),
                         QStringLiteral("video/mp4")));
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY_WITH_TIMEOUT(h.item("playbackNotice"), 15000);
    QVERIFY(
        h.text("playbackNotice").startsWith(QStringLiteral("This clip cannot be played here (")));
    QVERIFY(!h.item("playingAudio"));
    QVERIFY(!h.item("playbackControls"));
    QVERIFY(!h.controller()->media()->playback()->playing());
}

void TestMediaPlayback::clockText_data() {
    QTest::addColumn<qint64>("milliseconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << "0:00";
    QTest::newRow("under a second") << qint64(999) << "0:00";
    QTest::newRow("minutes") << qint64(83'000) << "1:23";
    QTest::newRow("an hour") << qint64(3'600'000) << "1:00:00";
    QTest::newRow("hours") << qint64(2 * 3'600'000 + 5 * 60'000 + 7'000) << "2:05:07";
    QTest::newRow("unknown") << qint64(-1) << "0:00";
}
void TestMediaPlayback::clockText() {
    QFETCH(qint64, milliseconds);
    QFETCH(QString, text);
    QCOMPARE(PlaybackController::clockText(milliseconds), text);
}

QTEST_MAIN(TestMediaPlayback)
#include "tst_media_playback.moc"
