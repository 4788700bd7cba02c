#pragma once

#include "cli_options.h"

#include <qcoro/qcorotask.h>

namespace qvn::cli {

// qvnproof verify: opens and unlocks the package with the viewer's session,
// prints the check lines, the media facts and the verdict, and with --save
// copies the verified media. Ctrl+C cancels the unlock. With several
// packages, runVerifyBatch. Returns the exit status; never fails.
QCoro::Task<int> runVerify(CliOptions options);

} // namespace qvn::cli
