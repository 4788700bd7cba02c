/*
 * Runs the compare command as one coroutine over a CompareCommand that owns the options, an
 * interrupt guard, the CLI session and the report being filled. run opens the package through the
 * session and copies the package fingerprint, the record's fingerprint and the signature check
 * into the report. It then hands over to compare, which reads the file while an interrupt cancels
 * the comparison. Every exit goes through fail, the interrupt status or report, so the JSON
 * printed with --json carries whatever was learned before the stop.
 */
#include "compare_command.h"

#include "cli_session.h"
#include "compare_report.h"
#include "console.h"
#include "exit_status.h"

#include "verifier/base/errors.h"
#include "verifier/base/interrupt_guard.h"

namespace qvn::cli {

namespace {

class CompareCommand {
public:
    // The package and file are in the report from the start, so even a report printed after a
    // failed open names them.
    explicit CompareCommand(CliOptions options) : m_options(std::move(options)) {
        m_report.package = m_options.package;
        m_report.file = m_options.file;
    }

    QCoro::Task<int> run() {
        // A failed open puts the session's own error text in the JSON when it has one, else the
        // failure's message; standard error always gets the failure's message.
        if (const std::optional<RunFailure> failure = co_await m_cli.open(m_options.package))
            co_return fail(*failure, m_cli.session().error().value_or(failure->message));
        // Checked before the preview, so an open ended by Ctrl+C exits with the interrupt status
        // and is not reported as a missing package.
        if (m_interrupts.interrupted())
            co_return m_interrupts.exitStatus();
        const std::optional<ProofPackagePreview> &preview = m_cli.session().preview();
        // An open with no failure but also no preview is a package that could not be read, so it
        // is reported as notFound.
        if (!preview)
            co_return fail({ExitStatus::notFound, m_cli.session().error().value_or(QString())});
        // Filled now so that a failure during the comparison still reports what the package names;
        // compare overwrites these with the comparison's own values.
        m_report.packageSha256 = preview->fingerprint;
        if (preview->record)
            m_report.recordSha256 = preview->record->manifest.media_sha256;
        m_report.signature = m_cli.session().recordSignature();
        co_return co_await compare();
    }

private:
    // The line on standard error and, with --json, the report with `error`.
    int fail(const RunFailure &failure, const QString &error) {
        m_report.error = error;
        if (m_options.json)
            printOut(compareJson(m_report));
        printError(failure.message);
        return failure.exitStatus;
    }
    int fail(const RunFailure &failure) { return fail(failure, failure.message); }

    QCoro::Task<int> compare() {
        ViewerSession &session = m_cli.session();
        // While the file is being read, an interrupt request cancels the comparison in the
        // session; the connection is dropped as soon as compareFile returns.
        const QMetaObject::Connection cancelling =
            QObject::connect(&m_interrupts, &InterruptGuard::interruptRequested, &session,
                             &ViewerSession::cancelComparison);
        const std::optional<ComparisonOutcome> outcome =
            co_await session.compareFile(m_options.file);
        QObject::disconnect(cancelling);
        // A cancelled comparison exits with the interrupt status instead of being reported as a
        // failure of the file.
        if (m_interrupts.interrupted())
            co_return m_interrupts.exitStatus();
        if (outcome->failure)
            co_return fail(describeFailure(outcome->failure, m_options.file));
        m_report.comparison = outcome->result;
        m_report.packageSha256 = m_report.comparison->packageSha256;
        m_report.recordSha256 = m_report.comparison->recordSha256;
        m_report.signature = m_report.comparison->signature;
        co_return report();
    }

    // Success only for a fingerprint that a confirmed owner signature covers.
    int report() const {
        printOut(m_options.json ? compareJson(m_report) : compareText(m_report));
        // The report is printed before the status is chosen. Example: unsignedFingerprint gives 4,
        // and differentBytes or recordDisagrees fall through to 1.
        switch (m_report.comparison->match) {
        case LooseCopyMatch::signedFingerprint:
            return ExitStatus::match;
        case LooseCopyMatch::unsignedFingerprint:
            return ExitStatus::notSigned;
        case LooseCopyMatch::differentBytes:
        case LooseCopyMatch::recordDisagrees:
            break;
        }
        return ExitStatus::notConfirmed;
    }

    CliOptions m_options;
    InterruptGuard m_interrupts;
    CliSession m_cli;
    CompareReport m_report;
};

} // namespace

// The command object lives in this coroutine's frame for the whole run, so its guard and session
// stay alive across every await inside run.
QCoro::Task<int> runCompare(CliOptions options) {
    CompareCommand command(std::move(options));
    co_return co_await command.run();
}

} // namespace qvn::cli
