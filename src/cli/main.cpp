// qvnproof: the viewer's checks on the command line.

#include "cli_help.h"
#include "cli_options.h"
#include "compare_command.h"
#include "console.h"
#include "exit_status.h"
#include "header_command.h"
#include "verify_command.h"

#include "verifier/base/interrupt_guard.h"
#include "verifier/base/process_protection.h"
#include "verifier/domain/export/private_folder.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>

#include <malloc.h>

namespace qvn::cli {
namespace {

QCoro::Task<int> runCommand(CliOptions options) {
    if (options.help) {
        printOut(helpText(options.command).toUtf8());
        co_return ExitStatus::match;
    }
    if (options.version) {
        printOut(versionText().toUtf8());
        co_return ExitStatus::match;
    }
    if (options.command == Command::inspect)
        co_return co_await runInspect(std::move(options));
    if (options.command == Command::compare)
        co_return co_await runCompare(std::move(options));
    co_return co_await runVerify(std::move(options));
}

// Runs the command and ends the event loop with its exit status.
QCoro::Task<> runAndQuit(CliOptions options) {
    int status = ExitStatus::software;
    try {
        status = co_await runCommand(std::move(options));
    } catch (const std::exception &error) {
        printError(QStringLiteral("unexpected failure: %1").arg(QString::fromUtf8(error.what())));
    }
    // A report that did not get out is a failed run, whatever it said.
    if (const std::optional<QString> problem = outputProblem()) {
        printError(*problem);
        status = ExitStatus::ioError;
    }
    QCoreApplication::exit(status);
}

int usageFailure(const UsageError &error) {
    printError(error.message() + QStringLiteral(". ") + usageHint(error.command()));
    return ExitStatus::usage;
}

} // namespace
} // namespace qvn::cli

int main(int argc, char *argv[]) {
    using namespace qvn::cli;
    // A check reads, decrypts and fingerprints through buffers of a megabyte
    // or more. By default glibc maps each one on its own and unmaps it once
    // freed, so that every package of a batch faults its buffers in afresh.
    // Kept in the heap they are reused, for a few megabytes more at the peak.
    // (The sanitizers' allocator ignores this.)
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    // No core dumps; a closed output or the file size limit makes a write
    // fail (and the run report it) instead of ending the run at once.
    qvn::protectProcess();
    QCoreApplication app(argc, argv);
    // Folders that earlier runs, killed or crashed, left behind.
    qvn::PrivateFolder::removeStale();
    // Ctrl+C ends the run at once, whatever a worker is blocked in.
    qvn::InterruptGuard::leaveAtOnce();
    CliOptions options;
    try {
        options = parseCliOptions(QCoreApplication::arguments().mid(1));
    } catch (const UsageError &error) {
        return usageFailure(error);
    }
    QTimer::singleShot(0, &app, [options] { runAndQuit(options); });
    return QCoreApplication::exec();
}
