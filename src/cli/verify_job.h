#pragma once

#include "cli_options.h"

#include "verifier/report/verification_report.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace qvn {
class InterruptGuard;
}

namespace qvn::cli {

class PasswordSupply;

// How the check of one package ended: its exit status and the report to
// print for it, if any (verify prints none after an interrupt, nor, without
// --json, after a failure it told on standard error alone).
struct VerifyJobResult {
    int exitStatus = 0;
    std::optional<VerificationReport> report;
};

// What a package counts as in a run's summary.
enum class VerifyTally { match, changed, details, locked, failed };
VerifyTally tallyOf(const VerifyJobResult &result);

// The check of one package with a session of its own: opens it, unlocks it
// with the run's passwords (trying the next one while the package stays
// locked by a wrong password, as far as the supply gives more), saves the
// verified media with --save, and makes the report. Messages for standard
// error are printed as they come; with `inBatch` each names the package, and
// every end but an interrupt gives a report. `passwords` and `interrupts`
// must outlive the task. Never fails.
QCoro::Task<VerifyJobResult> verifyPackage(CliOptions options, QString package,
                                           PasswordSupply &passwords, InterruptGuard &interrupts,
                                           bool inBatch);

} // namespace qvn::cli
