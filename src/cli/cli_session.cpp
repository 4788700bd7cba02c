/*
 * Wraps ViewerSession for the command line. The constructor builds it with a ProofPackageRestorer
 * around the default encryption handler. open and unlock await the session's coroutines and turn
 * any exception into a RunFailure. The destructor calls cleanUpAtQuit. open must run first, since
 * unlock reports file failures against the path open stores.
 */
#include "cli_session.h"

#include "exit_status.h"

#include "verifier/base/errors.h"
#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/session/failure_text.h"

#include <QCoroSignal>

namespace qvn::cli {

namespace {

// Only a file-system error about the package itself means the package is unreadable (noInput); any
// other path gives ioError.
RunFailure fileSystemFailure(const FileSystemError &error, const QString &packagePath) {
    if (isAboutPackage(error, packagePath))
        return {ExitStatus::noInput, error.message()};
    return {ExitStatus::ioError, error.message()};
}

} // namespace

// FileSystemError is caught before std::exception because it must not fall into the software case.
RunFailure describeFailure(std::exception_ptr failure, const QString &packagePath) {
    try {
        std::rethrow_exception(failure);
    } catch (const FileSystemError &error) {
        return fileSystemFailure(error, packagePath);
    } catch (const std::exception &error) {
        return {ExitStatus::software,
                QStringLiteral("unexpected failure: %1").arg(QString::fromUtf8(error.what()))};
    } catch (...) {
        return {ExitStatus::software, QStringLiteral("unexpected failure")};
    }
}

CliSession::CliSession() {
    auto handler = std::make_shared<const DefaultArchiveEncryptionHandler>();
    m_session =
        buildViewerSession(std::make_shared<const ProofPackageRestorer>(std::move(handler)));
}

CliSession::~CliSession() {
    m_session->cleanUpAtQuit();
}

// Each call replaces the stored package path.
QCoro::Task<std::optional<RunFailure>> CliSession::open(QString path) {
    m_packagePath = path;
    std::exception_ptr failure;
    try {
        co_await m_session->openPackage(path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return describeFailure(failure, path);
    co_return std::nullopt;
}

// The facts loop re-checks after each signal, ending when there are no facts or they are no longer
// reading.
QCoro::Task<std::optional<RunFailure>> CliSession::unlock(QString password, MediaOutput output) {
    std::exception_ptr failure;
    try {
        co_await m_session->unlock(std::move(password), std::move(output));
        // The report carries the media's facts: wait for them (cancelUnlock ends the wait).
        while (m_session->mediaFacts() &&
               m_session->mediaFacts()->state == MediaFactsResult::State::reading)
            co_await qCoro(m_session.get(), &ViewerSession::mediaFactsChanged);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return describeFailure(failure, m_packagePath);
    co_return std::nullopt;
}

} // namespace qvn::cli
