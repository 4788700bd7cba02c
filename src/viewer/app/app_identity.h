#pragma once

#include <QSize>

namespace qvn {

// The program's name, as windows, the toolbar, About and reports show it.
inline constexpr char appName[] = "QuorvaneFile Viewer";

// The smallest window the views lay out for (one column, scrolling): it fits
// a 1280 x 720 screen at 1x and a 1920 x 1080 screen at 2x with room for the
// desktop's panels.
inline constexpr QSize minimumWindowSize{640, 480};

} // namespace qvn
