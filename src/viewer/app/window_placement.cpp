/*
 * Decides where the main window opens and how small it may get, and stores that place in QSettings
 * under two keys. place picks the screen under the saved rectangle's centre (else the primary
 * screen), sets the minimum size and the geometry that restoredGeometry derives, then reapplies
 * the maximised state. remember saves the maximised flag and, only for a window that is in its
 * normal state, the geometry. minimumSize, firstGeometry and restoredGeometry work on rectangles
 * alone, touching no window.
 */
#include "viewer/app/window_placement.h"

#include "viewer/app/app_identity.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWindow>

#include <algorithm>

namespace qvn::window_placement {

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString maximizedKey = QStringLiteral("window/maximized");

// Room left on each side of a first window that does not fill the screen.
constexpr int margin = 24;

// How much of a saved window must be on the screen to open there again.
constexpr int minimumVisibleSide = 120;

// An invalid saved rectangle, or one whose centre is on no screen, falls back to the primary
// screen.
QScreen *screenFor(const QRect &saved) {
    if (saved.isValid())
        if (QScreen *screen = QGuiApplication::screenAt(saved.center()))
            return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

QSize minimumSize(const QRect &available) {
    // With no screen area known, the views' full minimum is used.
    if (available.isEmpty())
        return minimumWindowSize;
    return minimumWindowSize.boundedTo(available.size());
}

QRect firstGeometry(const QRect &available) {
    // With no screen, the preferred size is placed at the origin.
    if (available.isEmpty())
        return QRect(QPoint(0, 0), preferredSize);
    // If the margins would squeeze the window below its minimum, the minimum wins and the margins
    // shrink instead. On a 1920x1080 area the room is 1872x1032, so 1280x860 is kept and centred.
    const QSize room =
        (available.size() - QSize(2 * margin, 2 * margin)).expandedTo(minimumSize(available));
    const QSize size = preferredSize.boundedTo(room).boundedTo(available.size());
    QRect geometry(QPoint(0, 0), size);
    geometry.moveCenter(available.center());
    return geometry;
}

QRect restoredGeometry(const QRect &saved, const QRect &available) {
    // Without a screen area a saved rectangle is used as it stands.
    if (available.isEmpty())
        return saved.isValid() ? saved : firstGeometry(available);
    const QRect shown = saved.intersected(available);
    // At least 120 by 120 pixels of it must lie on the area: a window saved at x=1850 on a
    // 1920-wide area shows only 70 pixels and opens fresh.
    if (!saved.isValid() || shown.width() < minimumVisibleSide ||
        shown.height() < minimumVisibleSide)
        return firstGeometry(available);
    // The minimum never exceeds the area, so growing to it after shrinking still fits.
    const QSize size = saved.size().boundedTo(available.size()).expandedTo(minimumSize(available));
    QRect geometry(saved.topLeft(), size);
    // Moved in, so that no side is off the screen.
    geometry.moveLeft(std::clamp(geometry.left(), available.left(),
                                 available.left() + available.width() - size.width()));
    // The upper bound never falls below the lower one because the size is already within the area:
    // width 1000 left at 1500 on a 0..1920 area is moved to 920.
    geometry.moveTop(std::clamp(geometry.top(), available.top(),
                                available.top() + available.height() - size.height()));
    return geometry;
}

void place(QWindow &window, const QSettings *settings) {
    // A missing key reads as a null QRect, which is invalid and so counts as nothing saved.
    const QRect saved = settings ? settings->value(geometryKey).toRect() : QRect();
    QScreen *screen = screenFor(saved);
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (screen)
        window.setScreen(screen);
    window.setMinimumSize(minimumSize(available));
    window.setGeometry(restoredGeometry(saved, available));
    // The maximised state is set after a normal geometry is in place.
    if (settings && settings->value(maximizedKey).toBool())
        window.setWindowStates(Qt::WindowMaximized);
}

void remember(const QWindow &window, QSettings &settings) {
    // Full screen is saved as maximised.
    const bool maximized = window.windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    settings.setValue(maximizedKey, maximized);
    // A maximised, full-screen or minimised window keeps the last normal geometry on disk.
    if (!maximized && !(window.windowStates() & Qt::WindowMinimized))
        settings.setValue(geometryKey, window.geometry());
    // Written to storage now, not left until the QSettings object goes.
    settings.sync();
}

} // namespace qvn::window_placement
