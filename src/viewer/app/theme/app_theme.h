#pragma once

#include "verifier/checks/proof_check_result.h"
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

// The colour of a check line with the given status.
QColor forCheckStatus(CheckStatus status);
} // namespace StatusColors

} // namespace qvn
