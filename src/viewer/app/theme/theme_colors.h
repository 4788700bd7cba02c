/*
 * Exposes the status and surface palettes of app_theme.h to QML as two singletons whose properties
 * forward to StatusColors and SurfaceColors. The getters hold no values of their own, so a colour
 * changed in app_theme.h reaches the views, and every instance gives the same colours. The
 * properties are CONSTANT: they have no change signal, so bindings to them are not re-evaluated.
 */
#pragma once

#include "viewer/app/theme/app_theme.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qvn {

// The colours that carry a meaning, as the views see them (QML singleton
// `StatusColor`): the verdicts' and the check lines' colours.
class StatusColorTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(StatusColor)
    QML_SINGLETON

    Q_PROPERTY(QColor match READ match CONSTANT)
    Q_PROPERTY(QColor changed READ changed CONSTANT)
    Q_PROPERTY(QColor notFound READ notFound CONSTANT)
    Q_PROPERTY(QColor neutral READ neutral CONSTANT)
    Q_PROPERTY(QColor confirmed READ confirmed CONSTANT)
    Q_PROPERTY(QColor failed READ failed CONSTANT)
    Q_PROPERTY(QColor other READ other CONSTANT)
    Q_PROPERTY(QColor soon READ soon CONSTANT)

public:
    using QObject::QObject;

    static QColor match() { return StatusColors::match(); }
    static QColor changed() { return StatusColors::changed(); }
    static QColor notFound() { return StatusColors::notFound(); }
    static QColor neutral() { return StatusColors::neutral(); }
    // The QML names confirmed, failed, other and soon map to checkConfirmed, checkFailed,
    // checkOther and notYetAvailable, so views must use the short names.
    static QColor confirmed() { return StatusColors::checkConfirmed(); }
    static QColor failed() { return StatusColors::checkFailed(); }
    // Not a fixed value: it is white at 72 % opacity, taken from AppTextStyles::whiteAt.
    static QColor other() { return StatusColors::checkOther(); }
    static QColor soon() { return StatusColors::notYetAvailable(); }
};

// The colours of the window's surfaces (QML singleton `SurfaceColor`): bars,
// panels, cards, fields and the text muted on them.
class SurfaceColorTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SurfaceColor)
    QML_SINGLETON

    Q_PROPERTY(QColor bar READ bar CONSTANT)
    Q_PROPERTY(QColor panel READ panel CONSTANT)
    Q_PROPERTY(QColor card READ card CONSTANT)
    Q_PROPERTY(QColor field READ field CONSTANT)
    Q_PROPERTY(QColor fieldHover READ fieldHover CONSTANT)
    Q_PROPERTY(QColor notice READ notice CONSTANT)
    Q_PROPERTY(QColor readout READ readout CONSTANT)
    Q_PROPERTY(QColor backdrop READ backdrop CONSTANT)
    Q_PROPERTY(QColor mutedText READ mutedText CONSTANT)

public:
    using QObject::QObject;

    // These getters are static, so code outside QML can read the palette as
    // SurfaceColorTheme::bar() without an instance.
    static QColor bar() { return SurfaceColors::bar(); }
    static QColor panel() { return SurfaceColors::panel(); }
    static QColor card() { return SurfaceColors::card(); }
    static QColor field() { return SurfaceColors::field(); }
    static QColor fieldHover() { return SurfaceColors::fieldHover(); }
    static QColor notice() { return SurfaceColors::notice(); }
    static QColor readout() { return SurfaceColors::readout(); }
    static QColor backdrop() { return SurfaceColors::backdrop(); }
    static QColor mutedText() { return SurfaceColors::mutedText(); }
};

} // namespace qvn
