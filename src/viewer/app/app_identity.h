#pragma once

#include <QSize>

namespace qvn {

// The program's name, as windows, the toolbar, About and reports show it.
inline constexpr char appName[] = "QuorvaneFile Viewer";

// The smallest window the views lay out for (one column, scrolling).
inline constexpr QSize minimumWindowSize{720, 600};

} // namespace qvn
