/*
 * Builds the viewer's text styles and the maps the views read. Every named style goes through
 * _inter or _spaceMono. ScreenTextStyles derives its styles by chaining with* calls, each of which
 * returns a changed copy, so the AppTextStyles base is never altered. textTheme turns pixel line
 * heights into the multiples TextStyle keeps, and toVariantMap turns them back, alongside a point
 * size based on the screen. registerAppFonts adds the bundled fonts for the whole process.
 */
#include "viewer/app/theme/app_typography.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace qvn {

TextStyle TextStyle::withColor(const QColor &c) const {
    TextStyle s = *this;
    s.color = c;
    return s;
}

TextStyle TextStyle::withSize(qreal v) const {
    TextStyle s = *this;
    s.size = v;
    return s;
}

TextStyle TextStyle::withWeight(int w) const {
    TextStyle s = *this;
    s.weight = w;
    return s;
}

TextStyle TextStyle::withLineHeight(qreal h) const {
    TextStyle s = *this;
    s.lineHeight = h;
    return s;
}

TextStyle TextStyle::withLetterSpacing(qreal v) const {
    TextStyle s = *this;
    s.letterSpacing = v;
    return s;
}

namespace {

// Without a QGuiApplication, or with no primary screen, 72 dpi is used, which makes pointSize
// equal to the pixel size.
qreal logicalDpi() {
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    return screen ? screen->logicalDotsPerInchY() : 72.0;
}

} // namespace

// pointSize is size × 72 / dpi, so 14 px at 96 dpi gives 10.5 pt. lineHeightPx is size ×
// lineHeight (17 × 1.4 = 23.8 for bodyMd), and 0 when lineHeight is 0 or below.
QVariantMap TextStyle::toVariantMap() const {
    return {
        {QStringLiteral("family"), family},
        {QStringLiteral("pixelSize"), size},
        {QStringLiteral("pointSize"), size * 72.0 / logicalDpi()},
        {QStringLiteral("weight"), weight},
        {QStringLiteral("lineHeight"), lineHeight},
        {QStringLiteral("lineHeightPx"), lineHeight > 0 ? size * lineHeight : 0.0},
        {QStringLiteral("letterSpacing"), letterSpacing},
        {QStringLiteral("color"), color},
    };
}

QColor AppTextStyles::whiteAt(qreal opacity) {
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

// The parameters take weight before size, but the braces follow TextStyle's field order (family,
// size, weight, lineHeight, letterSpacing, color). Changing one order without the other swaps
// values in every style.
TextStyle AppTextStyles::_inter(const QColor &color, int weight, qreal size, qreal lineHeight,
                                qreal letterSpacing) {
    return {QString::fromLatin1(interFamily), size, weight, lineHeight, letterSpacing, color};
}

// Every Space Mono style gets line height 1.25 × size; only a later withLineHeight changes it.
TextStyle AppTextStyles::_spaceMono(const QColor &color, int weight, qreal size,
                                    qreal letterSpacing) {
    return {QString::fromLatin1(spaceMonoFamily), size, weight, 1.25, letterSpacing, color};
}

TextStyle AppTextStyles::bodyLg() {
    return _inter(Qt::white, 800, 24, 1.2, 0.2);
}
TextStyle AppTextStyles::bodyMd(const QColor &color) {
    return _inter(color, 600, 17, 1.4, 0.1);
}
TextStyle AppTextStyles::bodySm() {
    return _inter(whiteAt(0.90), 500, 14, 1.45, 0.05);
}
TextStyle AppTextStyles::monoMd() {
    return _spaceMono(whiteAt(0.88), 600, 13, 0.6);
}
TextStyle AppTextStyles::monoSm(const QColor &color) {
    return _spaceMono(color, 400, 10.5, 0.2);
}

// The toolkit's dark defaults (the 2021 type scale) in Inter: display styles
// and the two largest headlines in white, every other style in white at 86 %.
TextTheme AppTextStyles::textTheme() {
    const QColor display(Qt::white);
    const QColor body = whiteAt(0.86);
    // The scale gives line heights in pixels, and dividing by size stores a multiple:
    // titleMedium's 24 over 16 gives 1.5, and displayLarge's 64 over 57 gives about 1.123.
    auto style = [](qreal size, int weight, qreal lineHeightPx, qreal spacing,
                    const QColor &color) {
        return _inter(color, weight, size, lineHeightPx / size, spacing);
    };
    TextTheme t;
    t.displayLarge = style(57, 400, 64, -0.25, display);
    t.displayMedium = style(45, 400, 52, 0, display);
    t.displaySmall = style(36, 400, 44, 0, display);
    t.headlineLarge = style(32, 400, 40, 0, display);
    t.headlineMedium = style(28, 400, 36, 0, display);
    t.headlineSmall = style(24, 400, 32, 0, body);
    t.titleLarge = style(22, 400, 28, 0, body);
    t.titleMedium = style(16, 500, 24, 0.15, body);
    t.titleSmall = style(14, 500, 20, 0.1, body);
    t.bodyLarge = style(16, 400, 24, 0.5, body);
    t.bodyMedium = style(14, 400, 20, 0.25, body);
    t.bodySmall = style(12, 400, 16, 0.4, body);
    t.labelLarge = style(14, 500, 20, 0.1, body);
    t.labelMedium = style(12, 500, 16, 0.5, body);
    t.labelSmall = style(11, 500, 16, 0.5, body);
    return t;
}

bool registerAppFonts() {
    static const char *const files[] = {
        ":/qvn/fonts/Inter-Regular.otf",     ":/qvn/fonts/Inter-Medium.otf",
        ":/qvn/fonts/Inter-SemiBold.otf",    ":/qvn/fonts/Inter-Bold.otf",
        ":/qvn/fonts/Inter-ExtraBold.otf",   ":/qvn/fonts/SpaceMono_400Regular.ttf",
        ":/qvn/fonts/SpaceMono_700Bold.ttf",
    };
    // registered becomes true only when every file was added, so after any failure the next call
    // runs through all seven files again.
    static bool registered = false;
    if (registered)
        return true;
    bool ok = true;
    // The add comes before && ok, so one failed file does not short-circuit the rest and every
    // file is still tried.
    for (const char *file : files)
        ok = QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0 && ok;
    registered = ok;
    return ok;
}

TextStyle ScreenTextStyles::mono(qreal size, const QColor &color, qreal spacing) {
    // Keeps monoSm's weight 400 and line height 1.25; only size and spacing change.
    return AppTextStyles::monoSm(color).withSize(size).withLetterSpacing(spacing);
}

TextStyle ScreenTextStyles::body(qreal size, const QColor &color) {
    return AppTextStyles::bodyMd(color).withSize(size).withLineHeight(1.55);
}

TextStyle ScreenTextStyles::strong(qreal size) {
    return AppTextStyles::bodyMd(Qt::white).withSize(size).withWeight(600).withLineHeight(1.4);
}

TextStyle ScreenTextStyles::headline() {
    // Only family and colour remain of bodyLg; size, line height, weight (800 becomes 700) and
    // spacing are all replaced.
    return AppTextStyles::bodyLg()
        .withSize(36)
        .withLineHeight(1.12)
        .withWeight(700)
        .withLetterSpacing(-0.7);
}

TextStyle ScreenTextStyles::primaryLabel() {
    return AppTextStyles::bodyMd(Qt::white).withSize(15).withWeight(700);
}

} // namespace qvn
