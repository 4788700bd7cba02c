/*
 * Backs the QML Theme singleton. Colour getters and bodyText read one dark AppTheme built on first
 * use. The invokable style functions forward to ScreenTextStyles or AppTextStyles, put the
 * declared defaults in for absent colours and spacing, and return variant maps. span turns such a
 * map back into a TextStyle so spanHtml can write an inline-styled HTML run.
 */
#include "viewer/app/theme/viewer_theme.h"

#include "viewer/app/theme/app_theme.h"

namespace qvn {

namespace {

// A function-local static, so AppTheme::dark runs once, on first call, with thread-safe
// initialisation, and every ViewerTheme instance shares the result.
const AppTheme &theme() {
    static const AppTheme dark = AppTheme::dark();
    return dark;
}

// Undefined or null from QML, and any value that yields no valid QColor, give the fallback.
QColor colorOr(const QVariant &value, const QColor &fallback) {
    if (!value.isValid() || value.isNull())
        return fallback;
    const QColor color = value.value<QColor>();
    return color.isValid() ? color : fallback;
}

// Alpha is written as a fraction with three decimals: white at 0.80 becomes
// rgba(255,255,255,0.800).
QString cssColor(const QColor &c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

} // namespace

QColor ViewerTheme::background() const {
    return theme().scaffoldBackground;
}
QColor ViewerTheme::primary() const {
    return theme().colorScheme.primary;
}
QColor ViewerTheme::onPrimary() const {
    return theme().colorScheme.onPrimary;
}
QColor ViewerTheme::secondary() const {
    return theme().colorScheme.secondary;
}
QColor ViewerTheme::error() const {
    return theme().colorScheme.error;
}
QColor ViewerTheme::surface() const {
    return theme().colorScheme.surface;
}
QColor ViewerTheme::onSurface() const {
    return theme().colorScheme.onSurface;
}
QVariantMap ViewerTheme::bodyText() const {
    return theme().textTheme.bodyMedium.toVariantMap();
}

// A missing QML argument arrives as an invalid variant and takes the default, but an explicit
// spacing of 0 stays 0 rather than becoming 0.9.
QVariantMap ViewerTheme::mono(qreal size, const QVariant &color, const QVariant &spacing) const {
    const QColor c = colorOr(color, QColor::fromRgba(0xFF8E98A8));
    const qreal s = spacing.isValid() && !spacing.isNull() ? spacing.toReal() : 0.9;
    return ScreenTextStyles::mono(size, c, s).toVariantMap();
}

QVariantMap ViewerTheme::body(qreal size, const QVariant &color) const {
    return ScreenTextStyles::body(size, colorOr(color, QColor::fromRgba(0xFFC8D0DC)))
        .toVariantMap();
}

QVariantMap ViewerTheme::strong(qreal size) const {
    return ScreenTextStyles::strong(size).toVariantMap();
}
QVariantMap ViewerTheme::headline() const {
    return ScreenTextStyles::headline().toVariantMap();
}
QVariantMap ViewerTheme::primaryLabel() const {
    return ScreenTextStyles::primaryLabel().toVariantMap();
}
QVariantMap ViewerTheme::bodyLg() const {
    return AppTextStyles::bodyLg().toVariantMap();
}

QVariantMap ViewerTheme::bodyMd(const QVariant &color) const {
    return AppTextStyles::bodyMd(colorOr(color, Qt::white)).toVariantMap();
}

QVariantMap ViewerTheme::bodySm() const {
    return AppTextStyles::bodySm().toVariantMap();
}
QVariantMap ViewerTheme::monoMd() const {
    return AppTextStyles::monoMd().toVariantMap();
}

QVariantMap ViewerTheme::monoSm(const QVariant &color) const {
    return AppTextStyles::monoSm(colorOr(color, AppTextStyles::whiteAt(0.80))).toVariantMap();
}

// Only family, size, weight, spacing and colour are written, not line height. The text is escaped,
// and pre-wrap keeps its spaces and line breaks.
QString ViewerTheme::spanHtml(const QString &text, const TextStyle &style) {
    return QStringLiteral("<span style=\"font-family:'%1'; font-size:%2px; font-weight:%3; "
                          "letter-spacing:%4px; color:%5; white-space:pre-wrap;\">%6</span>")
        .arg(style.family, QString::number(style.size), QString::number(style.weight),
             QString::number(style.letterSpacing), cssColor(style.color), text.toHtmlEscaped());
}

// Reads back only the keys spanHtml uses; a missing pixelSize reads as 0 and writes font-size:0px.
QString ViewerTheme::span(const QString &text, const QVariantMap &style) const {
    TextStyle s;
    s.family = style.value(QStringLiteral("family")).toString();
    s.size = style.value(QStringLiteral("pixelSize")).toReal();
    s.weight = style.value(QStringLiteral("weight")).toInt();
    s.letterSpacing = style.value(QStringLiteral("letterSpacing")).toReal();
    s.color = style.value(QStringLiteral("color")).value<QColor>();
    return spanHtml(text, s);
}

// The alpha is replaced, not multiplied: withAlpha(c, 0.5) gives half opacity whatever c's alpha
// was.
QColor ViewerTheme::withAlpha(const QColor &color, qreal alpha) const {
    QColor c = color;
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace qvn
