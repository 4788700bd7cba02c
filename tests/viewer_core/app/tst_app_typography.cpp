/*
 * Checks the app's text styles, dark colour scheme and status colours against fixed values, and
 * checks that both font families come from bundled resources. Each style is compared field by
 * field, colour included, so a changed size, weight or opacity fails exactly one data row. The
 * font test registers the bundled fonts itself before querying the font database, so it passes
 * only when the resources provide every weight asked for.
 */
#include "app/theme/app_theme.h"
#include "app/theme/app_typography.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

using namespace qvn;

// Lets TextStyle be stored in a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(qvn::TextStyle)

namespace {

// Builds white at the given opacity with the same helper the styles use, so the expected alpha is
// rounded the same way.
QColor white(qreal opacity) {
    return AppTextStyles::whiteAt(opacity);
}

} // namespace

class TestAppTypography : public QObject {
    Q_OBJECT
private slots:
    void styles_data();
    void styles();
    void textThemeColours();
    void colourScheme();
    void statusColours();
    void bundledFontsServeTheFamilies();
};

void TestAppTypography::styles_data() {
    QTest::addColumn<TextStyle>("style");
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("size");
    QTest::addColumn<int>("weight");
    QTest::addColumn<qreal>("lineHeight");
    QTest::addColumn<qreal>("spacing");
    QTest::addColumn<QColor>("color");

    QTest::newRow("bodyLg") << AppTextStyles::bodyLg() << "Inter" << 24.0 << 800 << 1.2 << 0.2
                            << white(1);
    QTest::newRow("bodyMd") << AppTextStyles::bodyMd() << "Inter" << 17.0 << 600 << 1.4 << 0.1
                            << white(1);
    // Passing a colour replaces only the default white; family, size, weight, line height and
    // spacing stay those of the plain style.
    QTest::newRow("bodyMd coloured")
        << AppTextStyles::bodyMd(QColor::fromRgba(0xFFC8D0DC)) << "Inter" << 17.0 << 600 << 1.4
        << 0.1 << QColor::fromRgba(0xFFC8D0DC);
    QTest::newRow("bodySm") << AppTextStyles::bodySm() << "Inter" << 14.0 << 500 << 1.45 << 0.05
                            << white(0.90);
    QTest::newRow("monoMd") << AppTextStyles::monoMd() << "Space Mono" << 13.0 << 600 << 1.25 << 0.6
                            << white(0.88);
    QTest::newRow("monoSm") << AppTextStyles::monoSm() << "Space Mono" << 10.5 << 400 << 1.25 << 0.2
                            << white(0.80);
    QTest::newRow("monoSm coloured")
        << AppTextStyles::monoSm(QColor::fromRgba(0xFF39FF14)) << "Space Mono" << 10.5 << 400
        << 1.25 << 0.2 << QColor::fromRgba(0xFF39FF14);
}

void TestAppTypography::styles() {
    QFETCH(TextStyle, style);
    QFETCH(QString, family);
    QFETCH(qreal, size);
    QFETCH(int, weight);
    QFETCH(qreal, lineHeight);
    QFETCH(qreal, spacing);
    QFETCH(QColor, color);
    QCOMPARE(style.family, family);
    QCOMPARE(style.size, size);
    QCOMPARE(style.weight, weight);
    QCOMPARE(style.lineHeight, lineHeight);
    QCOMPARE(style.letterSpacing, spacing);
    // Comparing the packed ARGB value includes the alpha derived from opacity and ignores how each
    // QColor was specified, which QColor equality would also compare.
    QCOMPARE(style.color.rgba(), color.rgba());
}

void TestAppTypography::textThemeColours() {
    const TextTheme t = AppTextStyles::textTheme();
    const QRgb display = white(1).rgba();
    const QRgb body = white(0.86).rgba();
    // The five largest roles use full white; every role in the second list uses white at 0.86
    // opacity.
    for (const TextStyle *s :
         {&t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineLarge, &t.headlineMedium})
        QCOMPARE(s->color.rgba(), display);
    for (const TextStyle *s :
         {&t.headlineSmall, &t.titleLarge, &t.titleMedium, &t.titleSmall, &t.bodyLarge,
          &t.bodyMedium, &t.bodySmall, &t.labelLarge, &t.labelMedium, &t.labelSmall})
        QCOMPARE(s->color.rgba(), body);
    QCOMPARE(t.bodyMedium.family, QStringLiteral("Inter"));
    QCOMPARE(t.displayLarge.family, QStringLiteral("Inter"));
}

void TestAppTypography::colourScheme() {
    const AppTheme theme = AppTheme::dark();
    QVERIFY(theme.colorScheme.dark);
    QCOMPARE(theme.scaffoldBackground.rgba(), 0xFF121212u);
    QCOMPARE(theme.colorScheme.primary.rgba(), 0xFF00D26Au);
    QCOMPARE(theme.colorScheme.onPrimary.rgba(), 0xFF000000u);
    QCOMPARE(theme.colorScheme.secondary.rgba(), 0xFF03DAC6u);
    QCOMPARE(theme.colorScheme.onSecondary.rgba(), 0xFF000000u);
    QCOMPARE(theme.colorScheme.error.rgba(), 0xFFCF6679u);
    QCOMPARE(theme.colorScheme.onError.rgba(), 0xFF000000u);
    QCOMPARE(theme.colorScheme.surface.rgba(), 0xFF121212u);
    QCOMPARE(theme.colorScheme.background.rgba(), 0xFF121212u);
    QCOMPARE(theme.colorScheme.onSurface.rgba(), 0xFFFFFFFFu);
    QCOMPARE(theme.colorScheme.onBackground.rgba(), 0xFFFFFFFFu);
}

void TestAppTypography::statusColours() {
    QCOMPARE(StatusColors::match().rgba(), 0xFF00D26Au);
    QCOMPARE(StatusColors::changed().rgba(), 0xFF9DB4D8u);
    // notFound and notYetAvailable share one value.
    QCOMPARE(StatusColors::notFound().rgba(), 0xFF8E98A8u);
    QCOMPARE(StatusColors::neutral().rgba(), 0xFFC8D0DCu);
    QCOMPARE(StatusColors::notYetAvailable().rgba(), 0xFF8E98A8u);
    // Confirmed and failed have colours of their own, while unchecked and absent share the same
    // dimmed white.
    QCOMPARE(StatusColors::forCheckStatus(CheckStatus::confirmed).rgba(), 0xFF39FF14u);
    QCOMPARE(StatusColors::forCheckStatus(CheckStatus::failed).rgba(), 0xFFFFB300u);
    QCOMPARE(StatusColors::forCheckStatus(CheckStatus::unchecked).rgba(), white(0.72).rgba());
    QCOMPARE(StatusColors::forCheckStatus(CheckStatus::absent).rgba(), white(0.72).rgba());
}

// The families come from the program's own resources, never from the machine.
void TestAppTypography::bundledFontsServeTheFamilies() {
    QVERIFY(QFile::exists(QStringLiteral(":/qvn/fonts/Inter-OFL.txt")));
    QVERIFY(QFile::exists(QStringLiteral(":/qvn/fonts/SpaceMono-OFL.txt")));
    QFile licence(QStringLiteral(":/qvn/fonts/SpaceMono-OFL.txt"));
    QVERIFY(licence.open(QIODevice::ReadOnly));
    QVERIFY(licence.readAll().contains("SIL OPEN FONT LICENSE Version 1.1"));

    // Registering from resources here means the checks below do not depend on fonts installed on
    // the machine.
    QVERIFY(registerAppFonts());
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Inter")));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Space Mono")));
    // QFontInfo reports the face actually matched, so getting back the requested family and exact
    // weight for each of the five weights shows there is a face for each, not a neighbouring
    // weight or another family.
    for (int weight : {400, 500, 600, 700, 800}) {
        QFont font(QStringLiteral("Inter"));
        font.setWeight(QFont::Weight(weight));
        const QFontInfo info(font);
        QCOMPARE(info.family(), QStringLiteral("Inter"));
        QCOMPARE(int(info.weight()), weight);
    }
    QFont mono(QStringLiteral("Space Mono"));
    mono.setWeight(QFont::Bold);
    // Bold in the mono family must also resolve to weight 700 of that same family.
    QCOMPARE(QFontInfo(mono).family(), QStringLiteral("Space Mono"));
    QCOMPARE(int(QFontInfo(mono).weight()), 700);
}

QTEST_MAIN(TestAppTypography)
#include "tst_app_typography.moc"
