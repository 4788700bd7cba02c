#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qvn {

struct TextStyle;

// The theme as the views see it (QML singleton `Theme`): the colour scheme
// and the text styles (the status and surface colours are `StatusColor` and
// `SurfaceColor`, theme_colors.h), each style a map with family,
// pixelSize, pointSize, weight, lineHeight, lineHeightPx, letterSpacing and
// color.
class ViewerTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary READ secondary CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
    Q_PROPERTY(QVariantMap bodyText READ bodyText CONSTANT)

public:
    using QObject::QObject;

    QColor background() const;
    QColor primary() const;
    QColor onPrimary() const;
    QColor secondary() const;
    QColor error() const;
    QColor surface() const;
    QColor onSurface() const;
    // The text theme's body style, the default of plain controls.
    QVariantMap bodyText() const;

    // The screen's style functions; an invalid colour or spacing means the default.
    Q_INVOKABLE QVariantMap mono(qreal size, const QVariant &color = {},
                                 const QVariant &spacing = {}) const;
    Q_INVOKABLE QVariantMap body(qreal size, const QVariant &color = {}) const;
    Q_INVOKABLE QVariantMap strong(qreal size) const;
    Q_INVOKABLE QVariantMap headline() const;
    Q_INVOKABLE QVariantMap primaryLabel() const;
    // AppTextStyles members.
    Q_INVOKABLE QVariantMap bodyLg() const;
    Q_INVOKABLE QVariantMap bodyMd(const QVariant &color = {}) const;
    Q_INVOKABLE QVariantMap bodySm() const;
    Q_INVOKABLE QVariantMap monoMd() const;
    Q_INVOKABLE QVariantMap monoSm(const QVariant &color = {}) const;

    // `text` as one styled, escaped rich-text run, for lines that mix styles.
    Q_INVOKABLE QString span(const QString &text, const QVariantMap &style) const;
    // A colour with its alpha replaced.
    Q_INVOKABLE QColor withAlpha(const QColor &color, qreal alpha) const;

    static QString spanHtml(const QString &text, const TextStyle &style);
};

} // namespace qvn
