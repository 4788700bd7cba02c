#pragma once

#include "cli_options.h"

#include <qcoro/qcorotask.h>

namespace qvn::cli {

// qvnproof verify with several packages: checks them `--jobs` at a time (one
// per core by default), each with a session of its own, and prints one report
// per package in the order given (a text block, or with --json one JSON
// object per line), each as soon as it and all before it are done. Then one
// summary line on standard error. One password is asked for once; with
// --password-stdin each further line is tried on the packages still locked.
// Ctrl+C stops every check: nothing more is printed. Returns the most serious
// exit status among the packages (mostSeriousStatus); never fails.
QCoro::Task<int> runVerifyBatch(CliOptions options);

} // namespace qvn::cli
