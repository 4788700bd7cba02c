// Renders each of the six screens at 1280 x 860 and 900 x 1000 and checks that
// every one renders without a QML warning. With QVN_SCREENSHOT_DIR set (see
// `make screenshots`) the pictures are written there as PNG files.
#include "support/media_fixtures.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "support/viewer_harness.h"
#include "viewer/viewer_app.h"
#include "viewer/viewer_home.h"
#include "viewer/viewer_session.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Passphrase reach unlocks with; the unlock screen is reached with a different one.
const QString password = QStringLiteral("correct horse battery staple");

QString sha256Hex(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Seals a 960 by 540 JPEG. Without signedRecord the options carry no proof, and with
// otherFingerprint the record names the hash of unrelated bytes, so the recorded fingerprint
// disagrees with the media.
QString package(ViewerHarness &h, const QString &name, bool signedRecord, bool otherFingerprint) {
    const QByteArray media = pictureBytes(960, 540, "JPEG");
    V1SealOptions options;
    options.mime = QStringLiteral("image/jpeg");
    if (signedRecord) {
        const QString recorded = otherFingerprint ? sha256Hex("another file") : sha256Hex(media);
        options.proof = signedProofRecord(recorded, media.size(), options.mime);
    }
    return h.writeFile(name, sealV1(media, options).bytes);
}

// Brings the harness to the named screen.
bool reach(ViewerHarness &h, const QString &screen) {
    // welcome is the starting screen, so nothing needs doing; notFound comes from choosing a file
    // that is not a package.
    if (screen == QLatin1String("welcome"))
        return true;
    if (screen == QLatin1String("notFound"))
        return h.choose(h.writeFile(QStringLiteral("broken.qvnproof"), "not a package"));
    // details is the only screen built from a package without a signed record, and changed is the
    // only one whose record names another fingerprint.
    const bool signedRecord = screen != QLatin1String("details");
    const bool other = screen == QLatin1String("changed");
    if (!h.choose(package(h, screen + ".qvnproof", signedRecord, other)))
        return false;
    // A wrong passphrase has to leave the viewer on the unlock screen, which render then checks by
    // name.
    if (screen == QLatin1String("unlock"))
        return h.unlockWith(QStringLiteral("not the password"));
    return h.unlockWith(password);
}

} // namespace

class TestViewerScreenshots : public QObject {
    Q_OBJECT
private slots:
    void render_data();
    void render();
};

void TestViewerScreenshots::render_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QSize>("size");
    // Six screens times two sizes give twelve rows, named like welcome-1280x860.
    for (const char *screen : {"welcome", "unlock", "match", "changed", "notFound", "details"}) {
        for (const QSize size : {QSize(1280, 860), QSize(900, 1000)}) {
            const QByteArray row = QByteArray(screen) + "-" + QByteArray::number(size.width()) +
                                   "x" + QByteArray::number(size.height());
            QTest::newRow(row.constData()) << QString::fromLatin1(screen) << size;
        }
    }
}

void TestViewerScreenshots::render() {
    QFETCH(QString, screen);
    QFETCH(QSize, size);
    ViewerHarness h(size);
    QVERIFY(h.start());
    QVERIFY(reach(h, screen));
    QCOMPARE(h.home()->screenName(), QStringLiteral("ViewerScreen.") + screen);
    QTest::qWait(300); // images decode off the event loop
    const QImage picture = h.window()->grabWindow();
    QVERIFY(!picture.isNull());
    // The grab is in device pixels, so dividing by the ratio compares logical size; at ratio 2 a
    // 2560 by 1720 grab becomes 1280 by 860.
    QCOMPARE(picture.size() / picture.devicePixelRatio(), size);
    // value(0) yields an empty message instead of reading past the end when the list is empty,
    // which is exactly when the check passes.
    QVERIFY2(h.qmlWarnings.isEmpty(), qPrintable(h.qmlWarnings.value(0).toString()));
    const QString dir = qEnvironmentVariable("QVN_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        // For example dir/match-900x1000.png; the two-argument arg fills %1 and %2 at once.
        const QString file =
            QStringLiteral("%1/%2-%3x%4.png").arg(dir, screen).arg(size.width()).arg(size.height());
        QVERIFY(picture.save(file));
    }
}

QTEST_MAIN(TestViewerScreenshots)
#include "tst_viewer_screenshots.moc"
