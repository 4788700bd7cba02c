// The media panel (its texts, images and other file types) and the page's columns.

#include "support/heif_fixtures.h"
#include "support/picture_fixtures.h"
#include "viewer_home_fixture.h"

#include <QBuffer>
#include <QQuickWindow>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

class TestViewerHomeMediaLayout : public QObject {
    Q_OBJECT
private slots:
    void packageTextsAreShownDisplaySafe();
    void narrowWindowStacksTheColumns();
    void largeImageIsDecodedAtBoundedSize_data();
    void largeImageIsDecodedAtBoundedSize();
    void otherTypesGetTheNotice();
    void photosAreShownUpright_data();
    void photosAreShownUpright();
    void webpAndTiffPicturesShow_data();
    void webpAndTiffPicturesShow();
    void aPictureThatCannotBeDecodedIsSaidSo();
    void aPictureTooLargeIsNeverDecoded_data();
    void aPictureTooLargeIsNeverDecoded();
    void thePictureCanBeSeenOverTheWholeWindow();
    void aPictureKeepsItsPlaceWhileItDecodes_data();
    void aPictureKeepsItsPlaceWhileItDecodes();
    void actualSizeOpensOnTheCentre();
};

namespace {

// Seals with only the type set and unlocks with the shared password; true only when both choosing
// and unlocking succeed.
bool openImagePackage(ViewerHarness &h, const QByteArray &media, const QString &mime) {
    V1SealOptions options;
    options.mime = mime;
    const QString path =
        h.writeFile(QStringLiteral("picture.qvnproof"), sealV1(media, options).bytes);
    return h.choose(path) && h.unlockWith(password);
}

// What the window shows of the media image: its painted picture, grabbed.
QImage shownPicture(ViewerHarness &h) {
    // The Image paints left-aligned and vertically centred, so the picture starts at x 0 and y
    // (height − paintedHeight) / 2. For example, an item 320 high painting 200 gives y 60.
    QQuickItem *image = h.item(QStringLiteral("mediaImage"));
    const QSizeF painted(image->property("paintedWidth").toReal(),
                         image->property("paintedHeight").toReal());
    // Left-aligned, centred vertically (the Image's alignments).
    const QPointF topLeft = image->mapToScene(QPointF(0, (image->height() - painted.height()) / 2));
    // The scene rectangle is rounded outward to whole pixels before cropping the grab.
    return h.window()->grabWindow().copy(QRectF(topLeft, painted).toAlignedRect());
}

} // namespace

// The title holds U+202E, a right-to-left override. The window shows it as the visible "[U+202E]"
// marker, so the title cannot turn round the text that follows. The description's HTML is shown
// literally because the item uses plain text (format 0). The session keeps the title exactly as
// sealed.
void TestViewerHomeMediaLayout::packageTextsAreShownDisplaySafe() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QByteArray media = pictureBytes(16, 16);
    V1SealOptions options;
    options.mime = QStringLiteral("image/png");
    options.title = u"invoice\u202Efdp.png"_qs;
    options.description = QStringLiteral("<b>bold</b>");
    const QString path = h.writeFile(QStringLiteral("t.qvnproof"), sealV1(media, options).bytes);
    QVERIFY(h.choose(path));
    QVERIFY(h.unlockWith(password));
    QCOMPARE(h.text("mediaTitle"), QStringLiteral("invoice[U+202E]fdp.png"));
    QCOMPARE(h.text("mediaDescription"), QStringLiteral("<b>bold</b>"));
    QCOMPARE(h.item("mediaDescription")->property("textFormat").toInt(), 0); // Text.PlainText
    QCOMPARE(h.session->verifiedMedia()->title, options.title);              // stored unchanged
}

void TestViewerHomeMediaLayout::narrowWindowStacksTheColumns() {
    // 980 is the boundary. At 980 the columns sit side by side, 72 from the left edge with a 48
    // gap. At 979 they stack, both at 28, the right column 28 below the left.
    for (const int width : {980, 979}) {
        ViewerHarness h(QSize(width, 800));
        QVERIFY(h.start());
        QQuickItem *left = h.item("leftColumn");
        QQuickItem *right = h.item("rightColumn");
        QVERIFY(left && right);
        // Positions are read only after the scroll area has taken the window's width.
        QTRY_COMPARE(h.item("pageScroll")->width(), qreal(width));
        if (width >= 980) {
            QCOMPARE(left->x(), 72.0);
            QCOMPARE(right->y(), left->y());
            QVERIFY(right->x() > left->x() + left->width());
            QCOMPARE(qRound((right->x() - left->x() - left->width())), 48);
        } else {
            QCOMPARE(left->x(), 28.0);
            QCOMPARE(right->x(), 28.0);
            QCOMPARE(right->y(), left->y() + left->height() + 28);
        }
    }
}

void TestViewerHomeMediaLayout::photosAreShownUpright_data() {
    QTest::addColumn<QByteArray>("media");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QSize>("decodeSize");
    // Four quadrants, 64 x 48 as stored, shown turned 90° clockwise.
    const QImage stored = quadrantPicture(QSize(64, 48));
    // JPEG is decoded at its stored size and turned after decoding; libheif
    // turns a HEIF picture itself, and its reader reports the upright size.
    QTest::newRow("JPEG, EXIF orientation 6")
        << jpegWithOrientation(stored, 6) << QStringLiteral("image/jpeg") << QSize(64, 48);
    // The two rows differ only in decodeSize: the JPEG is decoded at its stored 64 x 48, the HEIC
    // at its upright 48 x 64.
    QTest::newRow("HEIC, turned by its irot box")
        << (canEncodeHeic() ? heicBytes(stored, 6) : QByteArray()) << QStringLiteral("image/heic")
        << QSize(48, 64);
}

void TestViewerHomeMediaLayout::photosAreShownUpright() {
    QFETCH(QByteArray, media);
    QFETCH(QString, mime);
    QFETCH(QSize, decodeSize);
    // Empty media means no HEIC could be encoded, so the row is skipped instead of failed.
    if (media.isEmpty())
        QSKIP("libheif here has no HEVC encoder (x265): no HEIC file can be made to test with");
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openImagePackage(h, media, mime));
    QCOMPARE(h.controller()->media()->decodeSize(), decodeSize);
    // Status 1 is the Image's ready state.
    QTRY_VERIFY(h.item("mediaImage") && h.item("mediaImage")->property("status").toInt() == 1);
    // Both ways the item's implicit size is the upright 48 x 64.
    QCOMPARE(h.item("mediaImage")->implicitWidth(), 48.0);
    QCOMPARE(h.item("mediaImage")->implicitHeight(), 64.0);
    const QImage shown = shownPicture(h);
    QVERIFY2(shown.width() > 0 && shown.height() > 0, "nothing painted");
    // The painted width scaled to a height of 64 must give 48, so the picture is turned, not
    // stretched: a painted 240 x 320 gives 240 × 64 / 320 = 48.
    QCOMPARE(qRound(shown.width() * 64.0 / shown.height()), 48);
    // Stored top left shows top right, stored bottom left top left, and so on.
    const QColor expected[] = {Quadrants::bottomLeft, Quadrants::topLeft, Quadrants::bottomRight,
                               Quadrants::topRight};
    // A tolerance of 40 leaves room for the colour changes lossy encoding brings.
    for (int quadrant = 0; quadrant < 4; ++quadrant)
        QVERIFY2(roughlyEqual(quadrantColor(shown, quadrant), expected[quadrant], 40),
                 qPrintable(quadrantColor(shown, quadrant).name()));
}

void TestViewerHomeMediaLayout::webpAndTiffPicturesShow_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("mime");
    QTest::newRow("WebP") << QByteArray("WEBP") << QStringLiteral("image/webp");
    QTest::newRow("TIFF") << QByteArray("TIFF") << QStringLiteral("image/tiff");
}

// Formats phones and scanners save, through Qt's image format plugins.
void TestViewerHomeMediaLayout::webpAndTiffPicturesShow() {
    QFETCH(QByteArray, format);
    QFETCH(QString, mime);
    ViewerHarness h;
    QVERIFY(h.start());
    const QByteArray media = pictureBytes(40, 30, format.constData());
    // A missing plugin fails here rather than skipping.
    QVERIFY2(!media.isEmpty(), "the image format plugins are not installed");
    QVERIFY(openImagePackage(h, media, mime));
    QTRY_VERIFY(h.item("mediaImage") && h.item("mediaImage")->property("status").toInt() == 1);
    // Decoded at its stored width of 40.
    QCOMPARE(h.item("mediaImage")->implicitWidth(), 40.0);
}

void TestViewerHomeMediaLayout::aPictureThatCannotBeDecodedIsSaidSo() {
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(
        openImagePackage(h, QByteArray("\x89PNG\r\n\x1a\n broken"), QStringLiteral("image/png")));
    QTRY_VERIFY(h.item("mediaNotice"));
    QCOMPARE(h.text("mediaNotice"), MediaModel::undecodableText());
    // A broken picture still leaves the save button, since saving needs only the verified bytes.
    QVERIFY(h.item("saveButton")); // the verified bytes can still be saved
}

void TestViewerHomeMediaLayout::aPictureTooLargeIsNeverDecoded_data() {
    QTest::addColumn<QByteArray>("media");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QString>("sentence");
    // %1 is filled with width "×" height, as in the rows below.
    const QString tooLarge = QStringLiteral(
        "This picture cannot be shown here: at %1 pixels it is larger than this viewer opens. "
        "Save the verified media to open it in another app.");
    // A few hundred bytes that would make libjpeg hold gigabytes.
    QTest::newRow("progressive JPEG, 30000 x 30000")
        << progressiveJpegHeader(30000, 30000) << QStringLiteral("image/jpeg")
        << tooLarge.arg(QStringLiteral("30000 × 30000"));
    QTest::newRow("PNG, 9000 x 8000") << pngHeader(9000, 8000) << QStringLiteral("image/png")
                                      << tooLarge.arg(QStringLiteral("9000 × 8000"));
}

// Refused from its header: the panel says why, nothing decodes it, and the
// full-window view is not offered; the verified bytes can still be saved.
void TestViewerHomeMediaLayout::aPictureTooLargeIsNeverDecoded() {
    QFETCH(QByteArray, media);
    QFETCH(QString, mime);
    QFETCH(QString, sentence);
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openImagePackage(h, media, mime));
    QTRY_VERIFY(h.item("mediaNotice") && h.item("mediaNotice")->isVisible());
    QCOMPARE(h.text("mediaNotice"), sentence);
    // The refusal is decided from the header alone, before any decode.
    QVERIFY(!h.controller()->media()->pictureAllowed());
    // Exactly one mediaImage item exists and its source is empty, so nothing was handed to a
    // decoder.
    const QList<QQuickItem *> images = h.items(QStringLiteral("mediaImage"), true);
    QCOMPARE(images.size(), 1);
    QCOMPARE(images.first()->property("source").toUrl(), QUrl());
    // No full-window view is offered for a refused picture.
    QVERIFY(!h.item("viewLargerButton"));
    QVERIFY(h.item("saveButton"));
}

// 3000 x 2000 is bounded on its long side to 2048; the short side becomes 2000 × 2048 / 3000 =
// 1365.33, shown as 1365.
void TestViewerHomeMediaLayout::largeImageIsDecodedAtBoundedSize_data() {
    QTest::addColumn<QByteArray>("media");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QSize>("shownSize");
    QTest::newRow("JPEG") << pictureBytes(3000, 2000, "JPEG") << QStringLiteral("image/jpeg")
                          << QSize(2048, 1365);
    // Stored 3000 x 2000 and turned: bounded on its upright long side.
    QTest::newRow("HEIC, turned") << (canEncodeHeic()
                                          ? heicBytes(quadrantPicture(QSize(3000, 2000)), 6)
                                          : QByteArray())
                                  << QStringLiteral("image/heic") << QSize(1365, 2048);
}

void TestViewerHomeMediaLayout::largeImageIsDecodedAtBoundedSize() {
    QFETCH(QByteArray, media);
    QFETCH(QString, mime);
    QFETCH(QSize, shownSize);
    if (media.isEmpty())
        QSKIP("libheif here has no HEVC encoder (x265): no HEIC file can be made to test with");
    ViewerHarness h;
    QVERIFY(h.start());
    V1SealOptions options;
    options.mime = mime;
    // A signed record with the media's hash, length and type, as in the other files.
    options.proof = signedProofRecord(sha256Hex(media), media.size(), options.mime);
    QVERIFY(h.choose(h.writeFile(QStringLiteral("big.qvnproof"), sealV1(media, options).bytes)));
    QVERIFY(h.unlockWith(password));
    QTRY_VERIFY(h.item("mediaImage") && h.item("mediaImage")->property("status").toInt() == 1);
    QCOMPARE(h.item("mediaImage")->implicitWidth(), qreal(shownSize.width()));
    QCOMPARE(h.item("mediaImage")->implicitHeight(), qreal(shownSize.height()));
    // The media area is never taller than 320, however large the picture.
    QVERIFY(h.item("mediaArea")->height() <= 320);
}

void TestViewerHomeMediaLayout::otherTypesGetTheNotice() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QByteArray media = QByteArrayLiteral("%PDF-1.4 tiny");
    // The same bytes are sealed under each type, so only the type decides the notice; each package
    // is named after the part before the '/'.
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
        // The empty description set above leaves no description item at all.
        QVERIFY(!h.item("mediaDescription")); // an empty description is left out
        QVERIFY(h.item("mediaTitle"));
    }
}

// A 64 x 48 picture in a 1000 x 800 window, so fitting makes it larger than its own size.
void TestViewerHomeMediaLayout::thePictureCanBeSeenOverTheWholeWindow() {
    ViewerHarness h(QSize(1000, 800));
    QVERIFY(h.start());
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("a.qvnproof")).path));
    QVERIFY(h.unlockWith(password));
    QVERIFY(!h.item("pictureView"));
    QVERIFY(h.click("viewLargerButton"));
    QTRY_VERIFY(h.item("pictureView"));
    QQuickItem *picture = h.item("pictureViewImage");
    QTRY_COMPARE(picture->property("status").toInt(), 1); // ready
    // Fitted: the 64 x 48 picture fills the window's width or its height.
    const QSizeF painted(picture->property("paintedWidth").toReal(),
                         picture->property("paintedHeight").toReal());
    QVERIFY(qFuzzyCompare(painted.width(), picture->width()) ||
            qFuzzyCompare(painted.height(), picture->height()));
    // Fitted, it is painted at more than ten times its stored width of 64.
    QVERIFY(painted.width() > 640);
    // At 100 %: its own size.
    QVERIFY(h.click("pictureSizeButton"));
    QTRY_COMPARE(picture->property("paintedWidth").toReal(), 64.0);
    QCOMPARE(picture->property("paintedHeight").toReal(), 48.0);
    // The same button switches back and forth, and its label names the other choice.
    QCOMPARE(h.text("pictureSizeButton"), QStringLiteral("Fit to window"));
    // Esc closes it; the page is as it was.
    QTest::keyClick(h.window(), Qt::Key_Escape);
    QTRY_VERIFY(!h.item("pictureView"));
    QCOMPARE(h.controller()->verdict(), ProofVerdict::match);
    // It closes by itself when other media comes.
    QVERIFY(h.click("viewLargerButton"));
    QTRY_VERIFY(h.item("pictureView"));
    // Choosing another package closes the view, and the window's pictureViewOpen property goes
    // back to false.
    QVERIFY(h.choose(pngPackage(h, QStringLiteral("b.qvnproof")).path));
    QTRY_VERIFY(!h.item("pictureView"));
    QVERIFY(!h.window()->property("pictureViewOpen").toBool());
}

// The picture's place has its final size from the start (its header says
// it), with a busy indicator until the picture has decoded: nothing moves
// when it comes.
void TestViewerHomeMediaLayout::aPictureKeepsItsPlaceWhileItDecodes_data() {
    QTest::addColumn<QByteArray>("media");
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QSize>("upright");
    QTest::newRow("wide png") << pictureBytes(1200, 500, "PNG") << "image/png" << QSize(1200, 500);
    QTest::newRow("turned jpeg") << jpegWithOrientation(quadrantPicture(QSize(900, 600)), 6)
                                 << "image/jpeg" << QSize(600, 900);
    if (canEncodeHeic())
        QTest::newRow("heic") << heicBytes(quadrantPicture(QSize(1200, 900))) << "image/heic"
                              << QSize(1200, 900);
}

void TestViewerHomeMediaLayout::aPictureKeepsItsPlaceWhileItDecodes() {
    QFETCH(QByteArray, media);
    QFETCH(QString, mime);
    QFETCH(QSize, upright);
    ViewerHarness h;
    QVERIFY(h.start());
    QVERIFY(openImagePackage(h, media, mime));
    // The upright size is known from the header before the picture has decoded.
    QCOMPARE(h.controller()->media()->pictureSize(), upright);
    QQuickItem *area = h.item("mediaArea");
    // The area's width times the upright aspect, capped at 320. With an area 600 wide, the wide
    // PNG gives 600 × 500 / 1200 = 250, and the turned JPEG gives 900, capped to 320.
    const qreal expected = std::min<qreal>(320, area->width() * upright.height() / upright.width());
    QCOMPARE(area->height(), expected);
    QQuickItem *image = h.item("mediaImage");
    QTRY_COMPARE(image->property("status").toInt(), 1); // ready
    // The same height after decoding: nothing moved when the picture came.
    QCOMPARE(area->height(), expected);
    QVERIFY(!h.item("picturePlaceholder"));
    const QSizeF painted(image->property("paintedWidth").toReal(),
                         image->property("paintedHeight").toReal());
    // Without its pixels, as while it decodes: the place the picture takes.
    image->setProperty("source", QUrl());
    QTRY_VERIFY(h.item("picturePlaceholder"));
    QQuickItem *placeholder = h.item("picturePlaceholder");
    // The placeholder takes the painted picture's size to within one pixel, at the area's origin.
    QVERIFY(qAbs(placeholder->width() - painted.width()) < 1);
    QVERIFY(qAbs(placeholder->height() - painted.height()) < 1);
    QCOMPARE(placeholder->position(), QPointF(0, 0));
    QCOMPARE(area->height(), expected);
    QVERIFY(h.item("pictureBusy")->property("running").toBool());
}

// At 100 % a picture larger than the window opens on its centre.
void TestViewerHomeMediaLayout::actualSizeOpensOnTheCentre() {
    ViewerHarness h(QSize(1000, 800));
    QVERIFY(h.start());
    QVERIFY(openImagePackage(h, pictureBytes(2400, 1600, "PNG"), QStringLiteral("image/png")));
    QVERIFY(h.click("viewLargerButton"));
    QTRY_VERIFY(h.item("pictureViewImage"));
    QTRY_COMPARE(h.item("pictureViewImage")->property("status").toInt(), 1);
    QVERIFY(h.click("pictureSizeButton"));
    QQuickItem *frame = h.item("pictureFrame");
    // At 100 % the frame's content is the picture's own 2400 width.
    QTRY_COMPARE(frame->property("contentWidth").toReal(), 2400.0);
    // Centred: half of what does not fit on each side; a frame 1000 wide would give contentX 700.
    QTRY_COMPARE(frame->property("contentX").toReal(), (2400 - frame->width()) / 2);
    QCOMPARE(frame->property("contentY").toReal(), (1600 - frame->height()) / 2);
    // Fitted again, and at 100 % once more: the centre again.
    QVERIFY(h.click("pictureSizeButton"));
    QTRY_COMPARE(frame->property("contentX").toReal(), 0.0);
    QVERIFY(h.click("pictureSizeButton"));
    // Centring happens each time 100 % is chosen, not only the first time.
    QTRY_COMPARE(frame->property("contentX").toReal(), (2400 - frame->width()) / 2);
}

QTEST_MAIN(TestViewerHomeMediaLayout)
#include "tst_viewer_home_media_layout.moc"
