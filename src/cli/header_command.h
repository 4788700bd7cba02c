#pragma once

#include "cli_options.h"

#include <qcoro/qcorotask.h>

namespace qvn::cli {

// qvnproof inspect: opens the package with the viewer's session and prints
// what its header says. Returns the exit status; never fails.
QCoro::Task<int> runInspect(CliOptions options);

} // namespace qvn::cli
