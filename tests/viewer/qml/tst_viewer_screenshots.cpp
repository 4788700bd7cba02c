// Renders each of the six screens at 1280 x 860 and 900 x 1000, the main ones
// at the smallest window (720 x 600), and the passing states (a package
// hovering over the window, a saved copy, the picture over the whole window,
// the record details panel, About, a comparison of each outcome, a saved report)
// and checks that every one renders without a QML warning. With
// QVN_SCREENSHOT_DIR set (see `make screenshots`) the pictures are written
// there as PNG files.
#include "support/media_fixtures.h"
#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "support/viewer_harness.h"
#include "verifier/session/viewer_session.h"
#include "viewer/app/viewer_app.h"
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
    if (screen == QLatin1String("recordDetails")) {
        if (!matchWithPicture(h))
            return false;
        QObject *panel = h.object(QStringLiteral("recordDetailsPanel"));
        return panel && QMetaObject::invokeMethod(panel, "open") &&
               QTest::qWaitFor([&] { return h.item(QStringLiteral("recordDetailsClose")); });
    }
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
        add(screen, QSize(720, 600));
    for (const char *state :
         {"dropHighlight", "saved", "pictureView", "recordDetails", "about", "compareSame",
          "compareDifferent", "compareRecordDisagrees", "reportSaved"})
        add(state, QSize(1280, 860));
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
        {QStringLiteral("reportSaved"), QStringLiteral("details")}};
    const QString shown = screenOf.value(screen, screen);
    QCOMPARE(screenName(h.controller()->verdict()), shown);
    // Pictures decode off the event loop.
    for (const char *name : {"mediaImage", "pictureViewImage"}) {
        if (QQuickItem *image = h.item(QString::fromLatin1(name)))
            QTRY_COMPARE(image->property("status").toInt(), 1); // ready
    }
    const QImage picture = h.window()->grabWindow();
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size() / picture.devicePixelRatio(), size);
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
