#pragma once

#include <QRect>
#include <QSize>

class QSettings;
class QWindow;

namespace qvn {

// Where the window opens and how small it may get: the first window takes the
// size the views are drawn for where the screen has room, and less on a small
// or scaled screen; later runs open where the user left the window.
namespace window_placement {

// The size the views are laid out for.
inline constexpr QSize preferredSize{1280, 860};

// The window's smallest size on a screen whose free area (without the
// desktop's panels) is `available`: the views' minimum, or the whole area
// where even that does not fit.
QSize minimumSize(const QRect &available);

// The first window on that area: the preferred size, shrunk to leave a
// margin on each side, and centred.
QRect firstGeometry(const QRect &available);

// `saved` (where the window was left) moved and shrunk into `available`;
// firstGeometry when nothing was saved or too little of it is on that area.
QRect restoredGeometry(const QRect &saved, const QRect &available);

// Sizes and places `window` before it is shown, from `settings` (nothing is
// read when it is null) on the screen it was left on, else the primary one.
void place(QWindow &window, const QSettings *settings);
// Writes the window's place to `settings`: its geometry, and whether it was
// maximised (then the geometry is kept from before).
void remember(const QWindow &window, QSettings &settings);

} // namespace window_placement

} // namespace qvn
