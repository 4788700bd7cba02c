#pragma once

#include <QColor>
#include <QString>
#include <QVariantMap>

namespace qvn {

// One text style: sizes in logical pixels, line height as a multiple of the
// size, letter spacing in logical pixels. Never decorated.
struct TextStyle {
    QString family;
    qreal size = 14;
    int weight = 400;
    qreal lineHeight = 1.0; // 0 means the font's own line spacing
    qreal letterSpacing = 0;
    QColor color = Qt::white;

    TextStyle withColor(const QColor &c) const;
    TextStyle withSize(qreal s) const;
    TextStyle withWeight(int w) const;
    TextStyle withLineHeight(qreal h) const;
    TextStyle withLetterSpacing(qreal s) const;

    // The form the views read: family, pixelSize, pointSize (the same size
    // for the font facility, exact also for fractional pixels), weight,
    // lineHeight, lineHeightPx, letterSpacing, color.
    QVariantMap toVariantMap() const;

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

// The fifteen styles of an app text theme, largest first.
struct TextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

// The viewer's type scale: Inter for prose, Space Mono for labels, codes and
// status lines. Each operation returns a new style.
class AppTextStyles {
public:
    static constexpr const char *interFamily = "Inter";
    static constexpr const char *spaceMonoFamily = "Space Mono";

    static TextTheme textTheme();
    static TextStyle bodyLg();
    static TextStyle bodyMd(const QColor &color = Qt::white);
    static TextStyle bodySm();
    static TextStyle monoMd();
    static TextStyle monoSm(const QColor &color = whiteAt(0.80));

    static QColor whiteAt(qreal opacity);

private:
    static TextStyle _inter(const QColor &color, int weight, qreal size, qreal lineHeight,
                            qreal letterSpacing);
    static TextStyle _spaceMono(const QColor &color, int weight, qreal size, qreal letterSpacing);
};

// The screen's own styles, built on the type scale.
namespace ScreenTextStyles {
// Space Mono labels: the small mono style at `size`, `color` and `spacing`.
TextStyle mono(qreal size, const QColor &color = QColor::fromRgba(0xFF8E98A8), qreal spacing = 0.9);
// Prose paragraphs.
TextStyle body(qreal size, const QColor &color = QColor::fromRgba(0xFFC8D0DC));
// Emphasised prose in white.
TextStyle strong(qreal size);
// The verdict and screen headlines.
TextStyle headline();
// The label of a primary button.
TextStyle primaryLabel();
} // namespace ScreenTextStyles

// Registers the bundled Inter and Space Mono files with the font facility.
// Returns false when any file could not be registered. Safe to call again.
bool registerAppFonts();

} // namespace qvn
