/*
 * Runs a single-package verify. It opens the package through CliSession, refuses an unusable
 * --save destination, reads the password, and unlocks with Ctrl+C wired to cancel. It then moves
 * the staged media into place, prints the report and returns its exit status. InterruptGuard is
 * checked after each await, and an interrupt returns its own status with nothing more printed. A
 * failed move still prints the report, without a saved path, and turns the exit status into
 * cannotCreate.
 */
#include "verify_command.h"

#include "cli_session.h"
#include "console.h"
#include "exit_status.h"
#include "facts_report.h"
#include "password_input.h"
#include "progress_display.h"
#include "report_writer.h"

#include "verifier/base/errors.h"
#include "verifier/base/interrupt_guard.h"
#include "verifier/domain/export/save_target.h"

#include <exception>
#include <optional>

namespace qvn::cli {

namespace {

struct SaveOutcome {
    std::optional<QString> savedTo;
    bool failed = false;
};

class VerifyCommand {
public:
    explicit VerifyCommand(CliOptions options) : m_options(std::move(options)) {}

    QCoro::Task<int> run() {
        // The destination is checked after the open but before the password is asked, so a bad
        // --save path costs no password or unlock.
        if (const std::optional<RunFailure> failure = co_await m_cli.open(m_options.package))
            co_return failWithReport(*failure);
        if (m_interrupts.interrupted())
            co_return m_interrupts.exitStatus();
        // No preview means the package did not open: a report is printed without asking for a
        // password.
        if (!m_cli.session().preview())
            co_return reportNotOpened();
        if (const std::optional<int> refused = refuseDestination())
            co_return *refused;
        co_return co_await unlockAndReport();
    }

private:
    int fail(const RunFailure &failure) const {
        printError(failure.message);
        return failure.exitStatus;
    }

    // A failed open or unlock: the line on standard error, and with --json
    // the report as well, its error the sentence the viewer shows.
    int failWithReport(const RunFailure &failure) const {
        // The JSON report is built with no saved path; the standard-error line and the failure's
        // status follow.
        if (m_options.json)
            printOut(verificationJson(reportWith(std::nullopt)));
        return fail(failure);
    }

    std::optional<int> refuseDestination() const {
        if (!m_options.savePath)
            return std::nullopt;
        const std::optional<QString> problem =
            saveTargetProblem(*m_options.savePath, m_options.package);
        if (!problem)
            return std::nullopt;
        printError(*problem);
        return ExitStatus::cannotCreate;
    }

    PasswordReading readPassword() const {
        if (m_options.passwordStdin)
            return readPasswordFromStdin(m_interrupts.wakeFd());
        return readPasswordFromTerminal(QStringLiteral("Password or unlock key: "),
                                        m_interrupts.wakeFd());
    }

    // Maps the reading's end to an exit status: noTerminal to usage, failed to ioError, and
    // interrupted to the guard's status. There is none when a password was read.
    std::optional<int> passwordProblem(const PasswordReading &reading) const {
        switch (reading.end) {
        case PasswordReading::End::read:
            return std::nullopt;
        case PasswordReading::End::interrupted:
            return m_interrupts.exitStatus();
        case PasswordReading::End::noTerminal:
            return fail({ExitStatus::usage, reading.problem});
        case PasswordReading::End::failed:
            break;
        }
        return fail({ExitStatus::ioError, reading.problem});
    }

    QCoro::Task<int> unlockAndReport() {
        PasswordReading reading = readPassword();
        if (const std::optional<int> problem = passwordProblem(reading))
            co_return *problem;
        if (const std::optional<RunFailure> failure = co_await unlock(std::move(reading.password)))
            co_return failWithReport(*failure);
        if (m_interrupts.interrupted())
            co_return m_interrupts.exitStatus();
        const SaveOutcome saved = save();
        if (m_interrupts.interrupted())
            co_return m_interrupts.exitStatus();
        const int status = report(saved.savedTo);
        // A failed move overrides the verdict's status with cannotCreate.
        co_return saved.failed ? ExitStatus::cannotCreate : status;
    }

    // Ctrl+C from here on cancels the unlock; the session then restores the
    // state it had before and removes what the unlock wrote.
    QCoro::Task<std::optional<RunFailure>> unlock(QString password) {
        ViewerSession &session = m_cli.session();
        // The lambda holds the session by reference and is disconnected before the coroutine
        // returns.
        const QMetaObject::Connection cancelling =
            QObject::connect(&m_interrupts, &InterruptGuard::interruptRequested, &session,
                             [&session] { session.cancelUnlock(); });
        std::optional<RunFailure> failure;
        if (session.asksForSlowUnlock())
            printError(QStringLiteral("warning: this package asks for an unusually slow unlock "
                                      "(%1 key derivation rounds); Ctrl+C cancels it")
                           .arg(session.preview()->container.meta().kdf.iterations));
        // An interrupt that arrived earlier skips the unlock and leaves failure empty; the caller
        // then sees interrupted().
        if (!m_interrupts.interrupted()) {
            // Scoped to the unlock, so its destructor clears the progress line before any error or
            // report is printed.
            ProgressDisplay progress(session);
            failure = co_await m_cli.unlock(std::move(password), mediaOutput());
        }
        // With --save, the only file an unlock writes is the one beside the destination.
        if (failure && failure->exitStatus == ExitStatus::ioError && m_options.savePath)
            failure = RunFailure{
                ExitStatus::cannotCreate,
                QStringLiteral("cannot save to %1: %2").arg(*m_options.savePath, failure->message)};
        QObject::disconnect(cancelling);
        co_return failure;
    }

    // Without --save nothing of the plaintext is written to disk. With it the
    // media streams into a hidden file beside the destination, which takes the
    // destination's place only once the verdict allows saving.
    MediaOutput mediaOutput() {
        if (!m_options.savePath)
            return mediaOutputWithoutSave(*m_cli.session().preview());
        // The staging path comes from stagingPathBeside, and moveIntoPlace later moves it to the
        // destination.
        return {MediaOutput::Kind::file, stagingPathBeside(*m_options.savePath)};
    }

    // The viewer offers saving only with its media panel: on match and details.
    std::optional<QString> nothingToSave() const {
        // Every verdict but match and notConfirmed gives a reason; save then prints it and leaves
        // savedTo empty.
        switch (m_cli.session().verdict()) {
        case ProofVerdict::match:
        case ProofVerdict::notConfirmed:
            return std::nullopt;
        case ProofVerdict::changed:
            return QStringLiteral("nothing saved: the media does not match its record");
        case ProofVerdict::locked:
        case ProofVerdict::notFound:
        case ProofVerdict::nothingOpen:
            break;
        }
        return QStringLiteral("nothing saved: the package did not unlock");
    }

    SaveOutcome save() {
        if (!m_options.savePath)
            return SaveOutcome{};
        if (const std::optional<QString> reason = nothingToSave()) {
            printError(*reason);
            return SaveOutcome{};
        }
        std::exception_ptr failure;
        // Any exception from the move is caught here and classified in saveFailed, so the report
        // is still printed.
        try {
            moveIntoPlace(m_cli.session().verifiedMedia()->path, *m_options.savePath,
                          m_options.package);
        } catch (...) {
            failure = std::current_exception();
        }
        return saveFailed(failure);
    }

    SaveOutcome saveFailed(std::exception_ptr failure) const {
        if (!failure)
            return {m_options.savePath, false};
        try {
            std::rethrow_exception(failure);
        } catch (const FileSystemError &error) {
            printError(
                QStringLiteral("cannot save to %1: %2").arg(*m_options.savePath, error.message()));
        } catch (const std::exception &error) {
            printError(QStringLiteral("cannot save to %1: %2")
                           .arg(*m_options.savePath, QString::fromUtf8(error.what())));
        }
        // No saved path is reported, and the failed flag makes the exit status cannotCreate.
        return {std::nullopt, true};
    }

    // A malformed package: the viewer's notFound; no password is asked for.
    int reportNotOpened() const {
        // With --save, the user is told nothing was saved, then the report prints with no saved
        // path.
        if (m_options.savePath)
            printError(QStringLiteral("nothing saved: the package did not open"));
        return report(std::nullopt);
    }

    VerificationReport reportWith(const std::optional<QString> &savedTo) const {
        return VerificationReport::fromSession(m_cli.session(), m_options.package, savedTo,
                                               QString::fromLatin1(programName));
    }

    int report(const std::optional<QString> &savedTo) const {
        const VerificationReport report = reportWith(savedTo);
        printOut(m_options.json ? verificationJson(report) : verifyText(report));
        // The exit status follows the report's verdict and error kind, so JSON and text runs
        // agree.
        return exitStatusFor(report.verdict, report.errorKind);
    }

    CliOptions m_options;
    InterruptGuard m_interrupts;
    CliSession m_cli;
};

} // namespace

QCoro::Task<int> runVerify(CliOptions options) {
    VerifyCommand command(std::move(options));
    co_return co_await command.run();
}

} // namespace qvn::cli
