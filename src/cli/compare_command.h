#pragma once

#include "cli_options.h"

#include <qcoro/qcorotask.h>

namespace qvn::cli {

// qvnproof compare: opens the package with the viewer's session (header and
// meta only) and tells whether the file is its sealed media, by fingerprint.
// No password, nothing decrypted. Ctrl+C cancels the reading of the file.
// Returns the exit status; never fails.
QCoro::Task<int> runCompare(CliOptions options);

} // namespace qvn::cli
