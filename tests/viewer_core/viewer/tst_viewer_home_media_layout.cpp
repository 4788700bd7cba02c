// The media panel (its texts, images and other file types) and the page's columns.

#include "viewer_home_fixture.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::test;

class TestViewerHomeMediaLayout : public QObject {
    Q_OBJECT
private slots:
    void packageTextsAreShownDisplaySafe();
    void narrowWindowStacksTheColumns();
    void largeImageIsDecodedAtBoundedSize();
    void otherTypesGetTheNotice();
};

// The package carries a title containing the control character U+202E and a description containing
// markup, and the panel must show both as inert text while the session keeps the title exactly as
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
    // The displayed title spells the control character as its bracketed code point instead of
    // handing it to text layout.
    QCOMPARE(h.text("mediaTitle"), QStringLiteral("invoice[U+202E]fdp.png"));
    QCOMPARE(h.text("mediaDescription"), QStringLiteral("<b>bold</b>"));
    // Plain text format is what keeps the tags visible as characters rather than rendering bold
    // text.
    QCOMPARE(h.item("mediaDescription")->property("textFormat").toInt(), 0); // Text.PlainText
    QCOMPARE(h.session->verifiedMedia()->title, options.title);              // stored unchanged
}

void TestViewerHomeMediaLayout::narrowWindowStacksTheColumns() {
    // The two widths sit on either side of the point where the columns stop standing side by side.
    for (const int width : {980, 979}) {
        ViewerHarness h(QSize(width, 800));
        QVERIFY(h.start());
        QQuickItem *left = h.item("leftColumn");
        QQuickItem *right = h.item("rightColumn");
        QVERIFY(left && right);
        QTRY_COMPARE(h.item("pageScroll")->width(), qreal(width));
        if (width >= 980) {
            // Side by side: the left column starts at 72, both columns share a top edge, and the
            // gap between them rounds to 48.
            QCOMPARE(left->x(), 72.0);
            QCOMPARE(right->y(), left->y());
            QVERIFY(right->x() > left->x() + left->width());
            QCOMPARE(qRound((right->x() - left->x() - left->width())), 48);
        } else {
            // Stacked: both columns start at 28, and the right one begins 28 below the bottom of
            // the left one.
            QCOMPARE(left->x(), 28.0);
            QCOMPARE(right->x(), 28.0);
            QCOMPARE(right->y(), left->y() + left->height() + 28);
        }
    }
}

void TestViewerHomeMediaLayout::largeImageIsDecodedAtBoundedSize() {
    ViewerHarness h;
    QVERIFY(h.start());
    // A 3000 by 2000 JPEG, sealed with a signed record of its hash, length and type.
    const QByteArray media = pictureBytes(3000, 2000, "JPEG");
    V1SealOptions options;
    options.mime = QStringLiteral("image/jpeg");
    options.proof = signedProofRecord(sha256Hex(media), media.size(), options.mime);
    QVERIFY(h.choose(h.writeFile(QStringLiteral("big.qvnproof"), sealV1(media, options).bytes)));
    QVERIFY(h.unlockWith(password));
    // Status 1 is Image.Ready, so decoding has finished before any size is read.
    QTRY_VERIFY(h.item("mediaImage") && h.item("mediaImage")->property("status").toInt() == 1);
    // The implicit size is bounded to 2048 wide with the aspect kept: 2000 × 2048 / 3000 = 1365.3,
    // which gives 1365.
    QCOMPARE(h.item("mediaImage")->implicitWidth(), 2048.0);
    QCOMPARE(h.item("mediaImage")->implicitHeight(), 1365.0);
    // However tall the decoded picture is, the area showing it stays at most 320 high.
    QVERIFY(h.item("mediaArea")->height() <= 320);
}

void TestViewerHomeMediaLayout::otherTypesGetTheNotice() {
    ViewerHarness h;
    QVERIFY(h.start());
    const QByteArray media = QByteArrayLiteral("%PDF-1.4 tiny");
    // The same bytes are sealed under two types that are not shown inline. Each package file is
    // named after the part before the slash, so "application.qvnproof" and "Video.qvnproof".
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
        // No play control is offered for these types, but the title still shows.
        QVERIFY(!h.item("playButton"));
        QVERIFY(!h.item("mediaDescription")); // an empty description is left out
        QVERIFY(h.item("mediaTitle"));
    }
}

QTEST_MAIN(TestViewerHomeMediaLayout)
#include "tst_viewer_home_media_layout.moc"
