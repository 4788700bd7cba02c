#pragma once

#include "bench_report.h"

#include <QString>

namespace qvn::bench {

// The window's own speed, from the real quorvane-viewer on the X server of
// DISPLAY (make bench runs under xvfb-run), timed by the program's trace on
// the steady clock: from the process's start to its first frame on the
// screen, and from the unlock's start (Enter in the password field) to the
// verdict on the screen, less the key derivation alone for the same package
// on this machine. Each `runs` times (after one run that warms the caches),
// medians. Skipped, with a line saying why, without an X server, xdotool or
// the program.
void benchWindow(BenchReport &report, const QString &directory, int runs);

} // namespace qvn::bench
