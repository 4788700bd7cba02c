#include "verify_job.h"

#include "cli_session.h"
#include "console.h"
#include "exit_status.h"
#include "facts_report.h"
#include "password_supply.h"
#include "progress_display.h"
#include "report_writer.h"

#include "verifier/base/errors.h"
#include "verifier/base/interrupt_guard.h"
#include "verifier/domain/export/save_target.h"
#include "verifier/session/session_work.h"

#include <exception>
#include <memory>
#include <optional>

namespace qvn::cli {

namespace {

struct SaveOutcome {
    std::optional<QString> savedTo;
    bool failed = false;
};

class VerifyJob {
public:
    VerifyJob(CliOptions options, QString package, PasswordSupply &passwords,
              InterruptGuard &interrupts, bool inBatch)
        : m_options(std::move(options)), m_package(std::move(package)), m_passwords(passwords),
          m_interrupts(interrupts), m_inBatch(inBatch) {}

    QCoro::Task<VerifyJobResult> run() {
        if (const std::optional<RunFailure> failure = co_await m_cli.open(m_package))
            co_return failWithReport(*failure);
        if (m_interrupts.interrupted())
            co_return interrupted();
        if (!m_cli.session().preview())
            co_return reportNotOpened();
        if (const std::optional<int> refused = refuseDestination())
            co_return VerifyJobResult{*refused, std::nullopt};
        co_return co_await unlockAndReport();
    }

private:
    // One line on standard error; in a batch it names the package first.
    void say(const QString &message) const {
        printError(m_inBatch ? QStringLiteral("%1: %2").arg(m_package, message) : message);
    }

    VerifyJobResult interrupted() const { return {m_interrupts.exitStatus(), std::nullopt}; }

    // A failed open or unlock: the line on standard error, and with --json
    // (or in a batch) the report as well, its error the sentence the viewer shows.
    VerifyJobResult failWithReport(const RunFailure &failure) const {
        say(failure.message);
        if (!m_options.json && !m_inBatch)
            return {failure.exitStatus, std::nullopt};
        return {failure.exitStatus, reportWith(std::nullopt)};
    }

    std::optional<int> refuseDestination() const {
        if (!m_options.savePath)
            return std::nullopt;
        const std::optional<QString> problem = saveTargetProblem(*m_options.savePath, m_package);
        if (!problem)
            return std::nullopt;
        say(*problem);
        return ExitStatus::cannotCreate;
    }

    // The run's passwords end otherwise than with a password: the first
    // package to hear of it tells why.
    VerifyJobResult passwordProblem(const PasswordReading &reading) const {
        if (reading.end == PasswordReading::End::interrupted)
            return interrupted();
        if (m_passwords.firstToHearOfProblem())
            printError(reading.problem);
        const int status = reading.end == PasswordReading::End::noTerminal ? ExitStatus::usage
                                                                           : ExitStatus::ioError;
        return {status, m_inBatch ? std::optional(reportWith(std::nullopt)) : std::nullopt};
    }

    bool lockedByWrongPassword() const {
        const ViewerSession &session = m_cli.session();
        return session.verdict() == ProofVerdict::locked &&
               session.errorKind() == PackageError::Kind::password;
    }

    QCoro::Task<VerifyJobResult> unlockAndReport() {
        for (qsizetype attempt = 0;; ++attempt) {
            const std::optional<PasswordReading> reading = co_await m_passwords.get(attempt);
            if (!reading) // no further password: the last attempt's outcome stands
                break;
            if (reading->end != PasswordReading::End::read)
                co_return passwordProblem(*reading);
            if (const std::optional<RunFailure> failure =
                    co_await unlock(reading->password, attempt))
                co_return failWithReport(*failure);
            if (m_interrupts.interrupted())
                co_return interrupted();
            if (!lockedByWrongPassword())
                break;
        }
        const SaveOutcome saved = save();
        if (m_interrupts.interrupted())
            co_return interrupted();
        const VerificationReport report = reportWith(saved.savedTo);
        const int status = exitStatusFor(report.verdict, report.errorKind);
        co_return VerifyJobResult{saved.failed ? ExitStatus::cannotCreate : status, report};
    }

    // Ctrl+C from here on cancels the unlock; the session then restores the
    // state it had before and removes what the unlock wrote.
    QCoro::Task<std::optional<RunFailure>> unlock(QString password, qsizetype attempt) {
        ViewerSession &session = m_cli.session();
        const QMetaObject::Connection cancelling =
            QObject::connect(&m_interrupts, &InterruptGuard::interruptRequested, &session,
                             [&session] { session.cancelUnlock(); });
        std::optional<RunFailure> failure;
        if (session.asksForSlowUnlock() && attempt == 0)
            say(QStringLiteral("warning: this package asks for an unusually slow unlock "
                               "(%1 key derivation rounds); Ctrl+C cancels it")
                    .arg(session.preview()->container.meta().kdf.iterations));
        if (!m_interrupts.interrupted()) {
            // Several packages at once would draw over each other's progress.
            std::optional<ProgressDisplay> progress;
            if (!m_inBatch)
                progress.emplace(session);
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
    // media streams into a 0600 file beside the destination, without a name
    // where the kernel allows it, which takes the destination's place only
    // once the verdict allows saving.
    MediaOutput mediaOutput() const {
        if (!m_options.savePath)
            return mediaOutputWithoutSave(*m_cli.session().preview());
        return {MediaOutput::Kind::file, *m_options.savePath};
    }

    // The viewer offers saving only with its media panel: on match and details.
    std::optional<QString> nothingToSave() const {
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
            say(*reason);
            return SaveOutcome{};
        }
        std::exception_ptr failure;
        try {
            session_work::saveVerifiedCopy(*m_cli.session().verifiedMedia(), *m_options.savePath,
                                           m_package);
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
            say(QStringLiteral("cannot save to %1: %2").arg(*m_options.savePath, error.message()));
        } catch (const std::exception &error) {
            say(QStringLiteral("cannot save to %1: %2")
                    .arg(*m_options.savePath, QString::fromUtf8(error.what())));
        }
        return {std::nullopt, true};
    }

    // A malformed package: the viewer's notFound; no password is asked for.
    VerifyJobResult reportNotOpened() const {
        if (m_options.savePath)
            say(QStringLiteral("nothing saved: the package did not open"));
        const VerificationReport report = reportWith(std::nullopt);
        return {exitStatusFor(report.verdict, report.errorKind), report};
    }

    VerificationReport reportWith(const std::optional<QString> &savedTo) const {
        return VerificationReport::fromSession(m_cli.session(), m_package, savedTo,
                                               QString::fromLatin1(programName));
    }

    CliOptions m_options;
    QString m_package;
    PasswordSupply &m_passwords;
    InterruptGuard &m_interrupts;
    const bool m_inBatch;
    CliSession m_cli;
};

} // namespace

VerifyTally tallyOf(const VerifyJobResult &result) {
    switch (result.exitStatus) {
    case ExitStatus::match:
        return VerifyTally::match;
    case ExitStatus::notConfirmed:
        return result.report && result.report->verdict == ProofVerdict::changed
                   ? VerifyTally::changed
                   : VerifyTally::details;
    case ExitStatus::locked:
        return VerifyTally::locked;
    default:
        break;
    }
    return VerifyTally::failed;
}

QCoro::Task<VerifyJobResult> verifyPackage(CliOptions options, QString package,
                                           PasswordSupply &passwords, InterruptGuard &interrupts,
                                           bool inBatch) {
    VerifyJob job(std::move(options), std::move(package), passwords, interrupts, inBatch);
    co_return co_await job.run();
}

} // namespace qvn::cli
