#include "verify_command.h"

#include "console.h"
#include "password_supply.h"
#include "report_writer.h"
#include "verify_batch.h"
#include "verify_job.h"

#include "verifier/base/interrupt_guard.h"

namespace qvn::cli {

namespace {

QCoro::Task<int> runVerifyOne(CliOptions options) {
    InterruptGuard interrupts;
    PasswordSupply passwords(options.passwordStdin, false, interrupts.wakeFd());
    const QString package = options.package;
    const VerifyJobResult result =
        co_await verifyPackage(options, package, passwords, interrupts, false);
    if (result.report)
        printOut(options.json ? verificationJson(*result.report) : verifyText(*result.report));
    co_return result.exitStatus;
}

} // namespace

QCoro::Task<int> runVerify(CliOptions options) {
    if (options.packages.size() > 1)
        co_return co_await runVerifyBatch(std::move(options));
    co_return co_await runVerifyOne(std::move(options));
}

} // namespace qvn::cli
