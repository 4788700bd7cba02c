#pragma once

#include "viewer/app/theme/app_typography.h"

#include <QColor>
#include <QString>

namespace qvn {

// The colour scheme of the dark app theme.
struct AppColorScheme {
    bool dark = true;
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor error, onError;
    QColor surface, onSurface;
    QColor background, onBackground;
};

// What ViewerApp installs: brightness dark, page background, colour scheme
// and the text theme of AppTextStyles.
struct AppTheme {
    QColor scaffoldBackground;
    AppColorScheme colorScheme;
    TextTheme textTheme;

    static AppTheme dark();
};

// The shades of the dark surfaces the views are built of, and the muted
// grey of secondary text. They carry no meaning.
namespace SurfaceColors {
inline QColor bar() { // the toolbar, the footer strip, menus
    return QColor::fromRgba(0xFF0E1116);
}
inline QColor panel() { // dialogs, side panels, dark cards
    return QColor::fromRgba(0xFF0A0C10);
}
inline QColor card() { // light cards
    return QColor::fromRgba(0xFF111B2E);
}
inline QColor field() { // text fields and the drop zone
    return QColor::fromRgba(0xFF0C1118);
}
inline QColor fieldHover() {
    return QColor::fromRgba(0xFF101720);
}
inline QColor notice() { // the notice bar under the toolbar
    return QColor::fromRgba(0xFF1A2230);
}
inline QColor readout() {
    return QColor::fromRgba(0xFF0D1117);
}
inline QColor backdrop() { // behind the full-window picture
    return QColor::fromRgba(0xFF05070A);
}
inline QColor mutedText() {
    return QColor::fromRgba(0xFF8E98A8);
}
} // namespace SurfaceColors

// The only colours of the screen that carry meaning.
namespace StatusColors {
inline QColor match() {
    return QColor::fromRgba(0xFF00D26A);
}
inline QColor changed() {
    return QColor::fromRgba(0xFF9DB4D8);
}
inline QColor notFound() {
    return QColor::fromRgba(0xFF8E98A8);
}
inline QColor neutral() {
    return QColor::fromRgba(0xFFC8D0DC);
}
inline QColor checkConfirmed() {
    return QColor::fromRgba(0xFF39FF14);
}
inline QColor checkFailed() {
    return QColor::fromRgba(0xFFFFB300);
}
inline QColor checkOther() {
    return AppTextStyles::whiteAt(0.72);
}
inline QColor notYetAvailable() {
    return QColor::fromRgba(0xFF8E98A8);
}
} // namespace StatusColors

} // namespace qvn
