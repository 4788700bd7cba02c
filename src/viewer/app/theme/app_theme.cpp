/*
 * Builds the one dark theme. A single page colour serves as scaffold background, surface and
 * background. The accent roles (primary, secondary and error) get black text and the page roles
 * get white text. The text theme comes from AppTextStyles.
 */
#include "viewer/app/theme/app_theme.h"

namespace qvn {

AppTheme AppTheme::dark() {
    const QColor page = QColor::fromRgba(0xFF121212);
    AppTheme theme;
    theme.scaffoldBackground = page;
    theme.colorScheme.dark = true;
    theme.colorScheme.primary = QColor::fromRgba(0xFF00D26A);
    theme.colorScheme.onPrimary = Qt::black;
    theme.colorScheme.secondary = QColor::fromRgba(0xFF03DAC6);
    theme.colorScheme.onSecondary = Qt::black;
    theme.colorScheme.error = QColor::fromRgba(0xFFCF6679);
    theme.colorScheme.onError = Qt::black;
    theme.colorScheme.surface = page;
    theme.colorScheme.onSurface = Qt::white;
    theme.colorScheme.background = page;
    theme.colorScheme.onBackground = Qt::white;
    theme.textTheme = AppTextStyles::textTheme();
    return theme;
}

} // namespace qvn
