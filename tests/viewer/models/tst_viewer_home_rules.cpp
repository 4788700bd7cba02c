/*
 * Checks viewer rules that need no window: the size MediaModel decodes an image at, the media kind
 * it picks from a MIME type, one proof check line's text, and the values of the screen text
 * styles. The data-driven slots feed each row from their _data function into a single comparison
 * against the static function under test, and styleFunctions compares style fields directly.
 */
#include "verifier/checks/proof_check_result.h"
#include "viewer/app/theme/app_typography.h"
#include "viewer/models/media_model.h"

#include <QTest>

using namespace qvn;

class TestViewerHomeRules : public QObject {
    Q_OBJECT
private slots:
    void checkLineText();
    void mediaKind_data();
    void mediaKind();
    void styleFunctions();
    void imageDecodeSize_data();
    void imageDecodeSize();
};

void TestViewerHomeRules::imageDecodeSize_data() {
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QSize>("decoded");
    // The longer side is capped at 2048 and the other side keeps the ratio: 9000 × 2048 / 12000 =
    // 1536.
    QTest::newRow("a 12,000 x 9,000 photo") << QSize(12000, 9000) << QSize(2048, 1536);
    // For portrait images the height is the capped side: 3000 × 2048 / 6000 = 1024.
    QTest::newRow("portrait") << QSize(3000, 6000) << QSize(1024, 2048);
    QTest::newRow("small stays") << QSize(64, 48) << QSize(64, 48);
    QTest::newRow("exactly the limit") << QSize(2048, 100) << QSize(2048, 100);
    // 10 × 2048 / 100000 is about 0.2, which is kept at one pixel instead of zero.
    QTest::newRow("thin strip keeps a pixel") << QSize(100000, 10) << QSize(2048, 1);
    // An invalid QSize, as from an unreadable header, decodes at the cap in both directions.
    QTest::newRow("unreadable header: bounded square") << QSize() << QSize(2048, 2048);
}

void TestViewerHomeRules::imageDecodeSize() {
    QFETCH(QSize, natural);
    QFETCH(QSize, decoded);
    QCOMPARE(MediaModel::boundedDecodeSize(natural), decoded);
}

void TestViewerHomeRules::checkLineText() {
    QCOMPARE(ProofCheckLines::fileNotUnlocked().text(),
             QStringLiteral("File — unchecked. The package did not unlock."));
}

void TestViewerHomeRules::mediaKind_data() {
    using Kind = MediaModel::MediaKind;
    QTest::addColumn<QString>("mime");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("image/png") << "image/png" << Kind::Image;
    QTest::newRow("video/mp4") << "video/mp4" << Kind::Video;
    QTest::newRow("audio/mpeg") << "audio/mpeg" << Kind::Audio;
    QTest::newRow("application/pdf") << "application/pdf" << Kind::Other;
    // Matching is case-sensitive and must start at the first character, so "Video/" and "x-video/"
    // both fall to Other.
    QTest::newRow("case-sensitive") << "Video/mp4" << Kind::Other;
    QTest::newRow("leading characters only") << "x-video/mp4" << Kind::Other;
    QTest::newRow("empty") << "" << Kind::Other;
    // The type prefix alone is enough: "image/" with no subtype is still an Image.
    QTest::newRow("bare prefix") << "image/" << Kind::Image;
}

void TestViewerHomeRules::mediaKind() {
    QFETCH(QString, mime);
    QFETCH(MediaModel::MediaKind, kind);
    QCOMPARE(MediaModel::kindFor(mime), kind);
}

void TestViewerHomeRules::styleFunctions() {
    const TextStyle mono = ScreenTextStyles::mono(11);
    QCOMPARE(mono.family, QStringLiteral("Space Mono"));
    QCOMPARE(mono.size, 11.0);
    QCOMPARE(mono.weight, 400);
    QCOMPARE(mono.lineHeight, 1.25);
    QCOMPARE(mono.letterSpacing, 0.9);
    // This is the colour mono uses when no colour is passed.
    QCOMPARE(mono.color.rgba(), 0xFF8E98A8u);
    // The optional second and third arguments set the colour and letter spacing.
    const TextStyle eyebrow = ScreenTextStyles::mono(13, QColor::fromRgba(0xFF00D26A), 2.3);
    QCOMPARE(eyebrow.letterSpacing, 2.3);
    QCOMPARE(eyebrow.color.rgba(), 0xFF00D26Au);

    const TextStyle body = ScreenTextStyles::body(14.5);
    QCOMPARE(body.family, QStringLiteral("Inter"));
    QCOMPARE(body.size, 14.5);
    QCOMPARE(body.weight, 600);
    QCOMPARE(body.lineHeight, 1.55);
    QCOMPARE(body.letterSpacing, 0.1);
    QCOMPARE(body.color.rgba(), 0xFFC8D0DCu);

    const TextStyle strong = ScreenTextStyles::strong(15);
    QCOMPARE(strong.size, 15.0);
    QCOMPARE(strong.weight, 600);
    QCOMPARE(strong.lineHeight, 1.4);
    QCOMPARE(strong.color.rgba(), 0xFFFFFFFFu);

    const TextStyle headline = ScreenTextStyles::headline();
    QCOMPARE(headline.family, QStringLiteral("Inter"));
    QCOMPARE(headline.size, 36.0);
    QCOMPARE(headline.weight, 700);
    QCOMPARE(headline.lineHeight, 1.12);
    QCOMPARE(headline.letterSpacing, -0.7);

    const TextStyle primary = ScreenTextStyles::primaryLabel();
    QCOMPARE(primary.size, 15.0);
    QCOMPARE(primary.weight, 700);
    QCOMPARE(primary.lineHeight, 1.4);
    QCOMPARE(primary.letterSpacing, 0.1);
}

// QTEST_GUILESS_MAIN runs these checks without a GUI application, since no window is involved.
QTEST_GUILESS_MAIN(TestViewerHomeRules)
#include "tst_viewer_home_rules.moc"
