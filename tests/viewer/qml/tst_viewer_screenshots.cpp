// Renders each of the six screens at 1280 x 860 and 900 x 1000, the main ones
// at the smallest window (640 x 480), on a laptop and at 2x, and the passing
// states (a package
// hovering over the window, a saved copy, the picture over the whole window,
// the record details panel with its links and the question before one opens,
// About, a comparison of each outcome, a saved report, the media facts of a
// photo and of a clip, the list of several packages beside the screen and
// above it, a HEIC photo's place while it decodes, a clip played to its end)
// and checks that every one renders without a QML warning. With
// QVN_SCREENSHOT_DIR set (see `make screenshots`) the pictures are written
// there as PNG files.
#include "support/heif_fixtures.h"
#include "support/media_fixtures.h"
#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "support/viewer_harness.h"
#include "verifier/facts/media_facts_reader.h"
#include "verifier/session/viewer_session.h"
#include "viewer/app/viewer_app.h"
#include "viewer/media/playback_controller.h"
#include "viewer/models/viewer_controller.h"
#include "viewer/models/viewer_home.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

const QString password = QStringLiteral("correct horse battery staple");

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

// A package whose record names its capture time and an anchoring
// transaction on chain 137, sealed with a position: a photo with EXIF from a
// camera, or a short clip.
QString packageWithFacts(ViewerHarness &h, bool clip) {
    ExifFields camera;
    camera.make = QStringLiteral("Acme");
    camera.model = QStringLiteral("Harbour 3");
    camera.dateTimeOriginal = QStringLiteral("2024:03:05 08:08:09");
    camera.offsetTimeOriginal = QStringLiteral("+01:00");
    camera.latitude = 48.858370;
    camera.longitude = 2.294481;
    const QByteArray media = clip ? mjpegAvi(320, 240, 50) : jpegWithExif(camera, 960, 540);
    V1SealOptions options;
    options.mime = clip ? QStringLiteral("video/x-msvideo") : QStringLiteral("image/jpeg");
    options.gpsLatitude = QStringLiteral("48.858370");
    options.gpsLongitude = QStringLiteral("2.294481");
    SignedRecordFields fields;
    fields.mediaSha256 = sha256Hex(media);
    fields.mediaLength = media.size();
    fields.mime = options.mime;
    QJsonObject record = signedProofRecord(fields);
    record.insert(QStringLiteral("chain_id"), 137);
    record.insert(QStringLiteral("chain_tx_hash"), QStringLiteral("0x") + QString(64, u'a'));
    options.proof = record;
    return h.writeFile(clip ? QStringLiteral("clip.qvnproof") : QStringLiteral("photo.qvnproof"),
                       sealV1(media, options).bytes);
}

// Unlocks a package with facts and scrolls its facts into view once read.
bool showFacts(ViewerHarness &h, bool clip) {
    h.session->setMediaFactsReader(std::make_shared<MediaFactsReader>(mediaFactsProgram()));
    if (!h.choose(packageWithFacts(h, clip)) || !h.unlockWith(password))
        return false;
    if (!QTest::qWaitFor([&] { return h.item(QStringLiteral("factComparisonsLead")); }))
        return false;
    QQuickItem *scroll = h.item(QStringLiteral("pageScroll"));
    QQuickItem *section = h.item(QStringLiteral("mediaFactsSection"));
    QQuickItem *content = scroll->property("contentItem").value<QQuickItem *>();
    const qreal top = section->mapToItem(content, QPointF(0, 0)).y() - 24;
    const qreal end = scroll->property("contentHeight").toReal() - scroll->height();
    return scroll->setProperty("contentY", std::max<qreal>(0, std::min(top, end)));
}

// The record details of a package with both links, and the question asked
// before the map opens.
bool askBeforeTheMap(ViewerHarness &h) {
    if (!h.choose(packageWithFacts(h, false)) || !h.unlockWith(password))
        return false;
    QObject *panel = h.object(QStringLiteral("recordDetailsPanel"));
    if (!panel || !QMetaObject::invokeMethod(panel, "open") ||
        !QTest::qWaitFor([&] { return h.item(QStringLiteral("recordLink_gpsPosition")); }))
        return false;
    h.item(QStringLiteral("recordLink_gpsPosition"))->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(h.window(), Qt::Key_Space);
    return QTest::qWaitFor([&] { return h.item(QStringLiteral("openLinkOpen")); });
}

// A package dragged over the window and held there.
bool hoverPackage(ViewerHarness &h) {
    static QMimeData mime;
    mime.setUrls(
        {QUrl::fromLocalFile(package(h, QStringLiteral("dragged.qvnproof"), true, false))});
    QDragEnterEvent enter(QPoint(h.window()->width() / 2, h.window()->height() / 2), Qt::CopyAction,
                          &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h.window(), &enter);
    return enter.isAccepted();
}

// Compares a loose copy with the package on the match screen: the sealed
// media itself, or a copy with one byte changed.
bool compareCopy(ViewerHarness &h, bool same) {
    QByteArray copy = pictureBytes(960, 540, "JPEG");
    if (!same)
        copy[copy.size() / 2] = char(copy[copy.size() / 2] ^ 1);
    h.controller()->comparison()->compareWith(
        h.writeFile(same ? QStringLiteral("copy.jpg") : QStringLiteral("edited.jpg"), copy));
    // The answer is in view once the page has scrolled to it.
    return QTest::qWaitFor([&] {
        QQuickItem *answer = h.item(QStringLiteral("comparisonText"));
        QQuickItem *scroll = h.item(QStringLiteral("pageScroll"));
        return answer && scroll &&
               answer->mapRectToItem(scroll, answer->boundingRect()).bottom() <= scroll->height();
    });
}

// Four packages dropped at once, three of them unlocked one after another
// from the list (no match, not every check, match); the last one is open.
bool listPackages(ViewerHarness &h) {
    QList<QUrl> urls;
    for (const auto &[name, signedRecord, other] :
         {std::tuple{"harbour-edited.qvnproof", true, true},
          std::tuple{"harbour-unsigned.qvnproof", false, false},
          std::tuple{"harbour.qvnproof", true, false},
          std::tuple{"tide-clip.qvnproof", true, false}})
        urls << QUrl::fromLocalFile(package(h, QString::fromLatin1(name), signedRecord, other));
    h.controller()->openFiles(urls);
    PackageListModel *list = h.controller()->packages();
    for (int row = 0; row < 3; ++row) {
        list->choose(row);
        if (!QTest::qWaitFor([&] { return list->currentRow() == row && list->canChoose(); }) ||
            !h.unlockWith(password))
            return false;
    }
    return true;
}

// Scrolls the page to its end, where the media panel is.
bool scrollToEnd(ViewerHarness &h) {
    QQuickItem *scroll = h.item(QStringLiteral("pageScroll"));
    return scroll && scroll->setProperty("contentY", scroll->property("contentHeight").toReal() -
                                                         scroll->height());
}

// Opens a signed package of `media` and unlocks it: the match screen.
bool openMatching(ViewerHarness &h, const QByteArray &media, const QString &mime) {
    V1SealOptions options;
    options.mime = mime;
    options.title = QStringLiteral("Harbour at dawn");
    options.proof = signedProofRecord(sha256Hex(media), media.size(), mime);
    return h.choose(h.writeFile(QStringLiteral("media.qvnproof"), sealV1(media, options).bytes)) &&
           h.unlockWith(password);
}

// A HEIC photo in its place while it decodes: shown as it is before its
// pixels come (its decode never started).
bool heicPlaceholder(ViewerHarness &h) {
    if (!openMatching(h, heicBytes(quadrantPicture(QSize(1600, 1200))),
                      QStringLiteral("image/heic")))
        return false;
    QQuickItem *image = h.item(QStringLiteral("mediaImage"));
    return image && image->setProperty("source", QUrl()) &&
           QTest::qWaitFor([&] { return h.item(QStringLiteral("picturePlaceholder")); }) &&
           scrollToEnd(h);
}

// A clip played to its end: Replay, the whole bar played.
bool playerAtEnd(ViewerHarness &h) {
    if (!openMatching(h, mjpegAvi(320, 180, 50), QStringLiteral("video/x-msvideo")) ||
        !h.click(QStringLiteral("playButton")))
        return false;
    PlaybackController *playback = h.controller()->media()->playback();
    return QTest::qWaitFor([&] { return playback->atEnd(); }, 20000) && scrollToEnd(h);
}

bool reach(ViewerHarness &h, const QString &screen);

// The match screen with its picture decoded and drawn, as a user sees it
// before a panel hides the page and shows its last picture.
bool matchWithPicture(ViewerHarness &h) {
    if (!reach(h, QStringLiteral("match")) || !QTest::qWaitFor([&] {
            QQuickItem *image = h.item(QStringLiteral("mediaImage"));
            return image && image->property("status").toInt() == 1; // ready
        }))
        return false;
    QSignalSpy drawn(h.window(), &QQuickWindow::frameSwapped);
    h.window()->update();
    return drawn.wait(5000);
}

// Brings the harness to the named state: a screen, or one of the states
// that pass on a screen.
bool reach(ViewerHarness &h, const QString &screen) {
    if (screen == QLatin1String("packageList"))
        return listPackages(h);
    if (screen == QLatin1String("recordDetails")) {
        if (!matchWithPicture(h))
            return false;
        QObject *panel = h.object(QStringLiteral("recordDetailsPanel"));
        return panel && QMetaObject::invokeMethod(panel, "open") &&
               QTest::qWaitFor([&] { return h.item(QStringLiteral("recordDetailsClose")); });
    }
    if (screen == QLatin1String("factsPhoto") || screen == QLatin1String("factsClip"))
        return showFacts(h, screen == QLatin1String("factsClip"));
    if (screen == QLatin1String("openLink"))
        return askBeforeTheMap(h);
    if (screen == QLatin1String("about")) {
        if (!matchWithPicture(h))
            return false;
        QObject *box = h.object(QStringLiteral("aboutBox"));
        return box && QMetaObject::invokeMethod(box, "open") &&
               QTest::qWaitFor([&] { return h.item(QStringLiteral("aboutClose")); });
    }
    if (screen == QLatin1String("compareSame") || screen == QLatin1String("compareDifferent"))
        return reach(h, QStringLiteral("match")) &&
               compareCopy(h, screen == QLatin1String("compareSame"));
    if (screen == QLatin1String("moreMenu")) {
        if (!reach(h, QStringLiteral("match")) || !h.click(QStringLiteral("toolMoreButton")))
            return false;
        return QTest::qWaitFor([&] { return h.item(QStringLiteral("menuAbout")); });
    }
    if (screen == QLatin1String("compareRecordDisagrees"))
        return reach(h, QStringLiteral("changed")) && compareCopy(h, true);
    if (screen == QLatin1String("reportSaved")) {
        if (!reach(h, QStringLiteral("details")))
            return false;
        h.answerSave(h.dir.filePath(QStringLiteral("details-report.pdf")));
        return h.click(QStringLiteral("saveReportButton")) &&
               QTest::qWaitFor([&] { return !h.text(QStringLiteral("reportMessage")).isEmpty(); });
    }
    if (screen == QLatin1String("heicPlaceholder"))
        return heicPlaceholder(h);
    if (screen == QLatin1String("playerAtEnd"))
        return playerAtEnd(h);
    if (screen == QLatin1String("welcome"))
        return true;
    if (screen == QLatin1String("dropHighlight"))
        return hoverPackage(h);
    if (screen == QLatin1String("saved") || screen == QLatin1String("pictureView")) {
        if (!reach(h, QStringLiteral("match")))
            return false;
        if (screen == QLatin1String("pictureView")) {
            h.window()->setProperty("pictureViewOpen", true);
            return QTest::qWaitFor([&] { return h.item(QStringLiteral("pictureViewImage")); });
        }
        h.answerSave(h.dir.filePath(QStringLiteral("harbour.jpg")));
        if (!h.click(QStringLiteral("saveButton")) ||
            !QTest::qWaitFor([&] { return h.item(QStringLiteral("openFolderButton")); }))
            return false;
        // The confirmation in view: the page scrolled to its end.
        QQuickItem *scroll = h.item(QStringLiteral("pageScroll"));
        return scroll->setProperty("contentY",
                                   scroll->property("contentHeight").toReal() - scroll->height());
    }
    if (screen == QLatin1String("notFound"))
        return h.choose(h.writeFile(QStringLiteral("broken.qvnproof"), "not a package"));
    if (screen == QLatin1String("changedNotKept")) {
        // Other media sealed under the package's fingerprint: not kept, but
        // its fingerprint is shown.
        V1SealOptions options;
        options.mime = QStringLiteral("image/jpeg");
        options.replacementMedia = QByteArray("other media");
        const QByteArray media = pictureBytes(960, 540, "JPEG");
        return h.choose(h.writeFile(QStringLiteral("replaced.qvnproof"),
                                    sealV1(media, options).bytes)) &&
               h.unlockWith(options.password);
    }
    const bool signedRecord = screen != QLatin1String("details");
    const bool other = screen == QLatin1String("changed");
    if (!h.choose(package(h, screen + ".qvnproof", signedRecord, other)))
        return false;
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
    const auto add = [](const char *screen, QSize size) {
        const QByteArray row = QByteArray(screen) + "-" + QByteArray::number(size.width()) + "x" +
                               QByteArray::number(size.height());
        QTest::newRow(row.constData()) << QString::fromLatin1(screen) << size;
    };
    for (const char *screen : {"welcome", "unlock", "match", "changed", "notFound", "details"}) {
        for (const QSize size : {QSize(1280, 860), QSize(900, 1000)})
            add(screen, size);
    }
    for (const char *screen :
         {"welcome", "unlock", "match", "recordDetails", "compareSame", "moreMenu"})
        add(screen, QSize(640, 480));
    // A 1366 x 768 laptop's first window, and 1920 x 1080 at 2x (rendered at
    // twice the pixels by `make screenshots`).
    for (const char *screen : {"unlock", "match", "changed"}) {
        add(screen, QSize(1280, 693));
        add(screen, QSize(912, 480));
    }
    for (const char *state :
         {"dropHighlight", "saved", "pictureView", "recordDetails", "about", "compareSame",
          "compareDifferent", "compareRecordDisagrees", "reportSaved", "changedNotKept", "openLink",
          "heicPlaceholder", "playerAtEnd"})
        add(state, QSize(1280, 860));
    for (const QSize size : {QSize(1280, 860), QSize(900, 1000)})
        add("packageList", size);
    // The media facts, tall enough for every fact and comparison of each.
    for (const char *state : {"factsPhoto", "factsClip"})
        add(state, QSize(1280, 1000));
}

void TestViewerScreenshots::render() {
    QFETCH(QString, screen);
    QFETCH(QSize, size);
    ViewerHarness h(size);
    QVERIFY(h.start());
    QVERIFY(reach(h, screen));
    // The screen under each passing state.
    static const QHash<QString, QString> screenOf{
        {QStringLiteral("dropHighlight"), QStringLiteral("welcome")},
        {QStringLiteral("saved"), QStringLiteral("match")},
        {QStringLiteral("pictureView"), QStringLiteral("match")},
        {QStringLiteral("recordDetails"), QStringLiteral("match")},
        {QStringLiteral("about"), QStringLiteral("match")},
        {QStringLiteral("moreMenu"), QStringLiteral("match")},
        {QStringLiteral("compareSame"), QStringLiteral("match")},
        {QStringLiteral("compareDifferent"), QStringLiteral("match")},
        {QStringLiteral("compareRecordDisagrees"), QStringLiteral("changed")},
        {QStringLiteral("reportSaved"), QStringLiteral("details")},
        {QStringLiteral("changedNotKept"), QStringLiteral("changed")},
        {QStringLiteral("packageList"), QStringLiteral("match")},
        {QStringLiteral("factsPhoto"), QStringLiteral("match")},
        {QStringLiteral("factsClip"), QStringLiteral("match")},
        {QStringLiteral("openLink"), QStringLiteral("match")},
        {QStringLiteral("heicPlaceholder"), QStringLiteral("match")},
        {QStringLiteral("playerAtEnd"), QStringLiteral("match")}};
    const QString shown = screenOf.value(screen, screen);
    QCOMPARE(screenName(h.controller()->verdict()), shown);
    // Pictures decode off the event loop (the placeholder's is held).
    for (const char *name : {"mediaImage", "pictureViewImage"}) {
        QQuickItem *image = h.item(QString::fromLatin1(name));
        if (image && screen != QLatin1String("heicPlaceholder"))
            QTRY_COMPARE(image->property("status").toInt(), 1); // ready
    }
    const QImage picture = h.window()->grabWindow();
    QVERIFY(!picture.isNull());
    // At 2x the picture has twice the pixels of the window's logical size.
    QCOMPARE(picture.size(), size * h.window()->devicePixelRatio());
    QVERIFY2(h.qmlWarnings.isEmpty(), qPrintable(h.qmlWarnings.value(0).toString()));
    const QString dir = qEnvironmentVariable("QVN_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString file =
            QStringLiteral("%1/%2-%3x%4.png").arg(dir, screen).arg(size.width()).arg(size.height());
        QVERIFY(picture.save(file));
    }
}

QTEST_MAIN(TestViewerScreenshots)
#include "tst_viewer_screenshots.moc"
