// The media panel's player over real files: a short Motion-JPEG clip and a WAV
// tone made in code, played by Qt Multimedia.
#include "support/media_fixtures.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "support/viewer_harness.h"
#include "viewer/viewer_app.h"
#include "viewer/viewer_home.h"
#include "viewer/viewer_session.h"

#include <QCryptographicHash>
#include <QMediaPlayer>
#include <QQuickItem>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Passphrase given to unlockWith; openVerified reports failure when unlocking with it does not
// succeed.
const QString password = QStringLiteral("correct horse battery staple");

// Lower-case hexadecimal SHA-256 of the bytes, 64 characters, passed to signedProofRecord as the
// recorded fingerprint.
QString sha256Hex(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Seals the media into a v1 package whose signed proof record carries the media's own fingerprint,
// length and MIME type, so the package should verify. The && chain stops at the first failure, so
// unlocking is not tried when choosing the file fails. The result is true only when the session
// ends up holding verified media.
bool openVerified(ViewerHarness &h, const QString &name, const QByteArray &media,
                  const QString &mime) {
    V1SealOptions options;
    options.mime = mime;
    options.title = name;
    options.proof = signedProofRecord(sha256Hex(media), media.size(), mime);
    return h.choose(h.writeFile(name + ".qvnproof", sealV1(media, options).bytes)) &&
           h.unlockWith(password) && h.session->verifiedMedia();
}

// findChildren searches recursively, so this counts every QMediaPlayer anywhere below the home
// object. That shows whether replaced or released players were actually destroyed.
int livePlayers(ViewerHarness &h) {
    return int(h.home()->findChildren<QMediaPlayer *>().size());
}

} // namespace

class TestMediaPlayback : public QObject {
    Q_OBJECT
private slots:
    void videoShowsItsPictureAfterPlay();
    void audioSaysPlayingAudio();
    void secondPlayReplacesTheFirst();
    void doneReleasesThePlayer();
};

void TestMediaPlayback::videoShowsItsPictureAfterPlay() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("clip"), mjpegAvi(160, 120, 30),
                         QStringLiteral("video/x-msvideo")));
    QCOMPARE(h.text("playButton"), QStringLiteral("Play"));
    // No player or video item exists before Play; both are made only on demand.
    QVERIFY(!h.item("videoOutput"));
    QVERIFY(!h.home()->playback()->player());
    QVERIFY(h.click("playButton"));
    // Player initialisation goes through the multimedia backend, so the wait is raised above the
    // QTRY default of five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(h.home()->playback()->initialised(), 15000);
    QVERIFY(h.home()->playback()->showVideo());
    QTRY_VERIFY(h.item("videoOutput"));
    // The aspect comes from the clip's 160 by 120 frames, about 1.333; QCOMPARE on doubles uses a
    // fuzzy comparison.
    QTRY_COMPARE_WITH_TIMEOUT(h.home()->playback()->videoAspect(), 160.0 / 120.0, 15000);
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
    // rgba() packs alpha in the top byte, so the leading FF means the label colour is fully
    // opaque.
    QCOMPARE(h.item("playingAudio")->property("color").value<QColor>().rgba(), 0xFF39FF14u);
    QVERIFY(!h.item("videoOutput"));
    // Play stays enabled while busy; busy does not touch the player.
    QVERIFY(h.item("playButton")->isEnabled());
}

void TestMediaPlayback::secondPlayReplacesTheFirst() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("tone"), wavTone(1500), QStringLiteral("audio/wav")));
    // play is called directly twice without waiting, so the second call has to replace a player
    // that may still be loading.
    h.home()->play();
    QMediaPlayer *first = h.home()->playback()->player();
    QVERIFY(first);
    h.home()->play();
    QMediaPlayer *second = h.home()->playback()->player();
    QVERIFY(second && second != first);
    QTRY_VERIFY_WITH_TIMEOUT(h.home()->playback()->initialised(), 15000);
    // The first player may linger after being replaced, so the count is retried until only the
    // second remains.
    QTRY_COMPARE(livePlayers(h), 1);
    QCOMPARE(h.home()->playback()->player(), second);
    QCOMPARE(h.home()->playback()->path(), h.session->verifiedMedia()->path);
}

void TestMediaPlayback::doneReleasesThePlayer() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openVerified(h, QStringLiteral("clip"), mjpegAvi(160, 120, 30),
                         QStringLiteral("video/x-msvideo")));
    QVERIFY(h.click("playButton"));
    QTRY_VERIFY_WITH_TIMEOUT(h.home()->playback()->initialised(), 15000);
    QVERIFY(h.click("doneButton"));
    QTRY_COMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.welcome"));
    QVERIFY(!h.home()->playback()->player());
    QCOMPARE(h.home()->playback()->path(), QString());
    QTRY_COMPARE(livePlayers(h), 0);
    QVERIFY(!h.item("videoOutput"));
}

QTEST_MAIN(TestMediaPlayback)
#include "tst_media_playback.moc"
