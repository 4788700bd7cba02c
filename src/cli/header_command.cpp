/*
 * Runs the inspect command: opens the package through the CLI session and prints its header as
 * text or JSON, or reports why it did not open. A failed open keeps the failure's own exit status.
 * An open that left no preview is reported as notFound.
 */
#include "header_command.h"

#include "cli_session.h"
#include "console.h"
#include "exit_status.h"
#include "header_report.h"

namespace qvn::cli {

namespace {

int reportOpened(const CliOptions &options, const ProofPackagePreview &preview) {
    printOut(options.json ? inspectJson(options.package, preview)
                          : inspectText(options.package, preview));
    return ExitStatus::match;
}

// A malformed package: the viewer's notFound, with the session's error text.
int reportNotFound(const CliOptions &options, const QString &error) {
    // With --json the failure goes to standard output as the JSON object alone; otherwise it goes
    // to standard error with the package path in front.
    if (options.json)
        printOut(inspectFailureJson(options.package, error));
    else
        printError(QStringLiteral("%1: %2").arg(options.package, error));
    return ExitStatus::notFound;
}

} // namespace

QCoro::Task<int> runInspect(CliOptions options) {
    CliSession cli;
    if (const std::optional<RunFailure> failure = co_await cli.open(options.package)) {
        // With --json, standard output gets the session's error, or else the failure's message; in
        // both modes the failure's message also goes to standard error.
        if (options.json)
            printOut(inspectFailureJson(options.package,
                                        cli.session().error().value_or(failure->message)));
        printError(failure->message);
        co_return failure->exitStatus;
    }
    const ViewerSession &session = cli.session();
    if (session.preview())
        co_return reportOpened(options, *session.preview());
    // An open that reports no failure yet leaves no preview is a package the session could not
    // read.
    co_return reportNotFound(options, session.error().value_or(QString()));
}

} // namespace qvn::cli
