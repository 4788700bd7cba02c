/*
 * Coroutine helpers that run package work on the worker pool and return outcomes rather than
 * throwing: inspectOnWorker yields the preview, unlockOnWorker unlocks into memory, into a kept
 * file or nowhere, and deleteOnWorker removes the media. ProgressThrottle thins progress reports
 * under a mutex. saveVerifiedCopy runs on the caller's thread and either publishes the kept file
 * at its target or copies the media to the destination through a file written beside it.
 */
#include "verifier/session/session_work.h"

#include "verifier/base/secret_text.h"
#include "verifier/domain/export/kept_file.h"
#include "verifier/domain/export/memory_file.h"
#include "verifier/domain/export/private_file.h"
#include "verifier/domain/export/save_target.h"

#include "verifier/session/worker_task.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace qvn::session_work {

namespace {

// The package failures that the session turns into its error text and lines.
bool isShown(const PackageError &error) {
    // A file-system failure is handed on as another failure, for packageFailureText to word.
    return error.kind() != PackageError::Kind::fileSystem;
}

} // namespace

bool ProgressThrottle::pass(qint64 done, qint64 total) {
    // pass may be called from worker threads, so the clock and the last count are read and updated
    // under the mutex.
    std::lock_guard lock(m_mutex);
    const bool first = !m_clock.isValid();
    const bool last = done >= total;
    // Example: with total 1000 and 200 last passed, 209 gives 900 < 1000 and waits, while 210
    // gives 1000 and passes. When total is 0, every report counts as the last one.
    const bool percent = (done - m_lastDone) * 100 >= total;
    if (!first && !last && !percent && m_clock.elapsed() < 50)
        return false;
    m_lastDone = done;
    m_clock.start();
    return true;
}

QCoro::Task<InspectOutcome> inspectOnWorker(std::shared_ptr<const ProofPackageRestorer> restorer,
                                            QString path) {
    InspectOutcome outcome;
    try {
        // The work is named before it is awaited: GCC 12 destroys a closure
        // temporary in a co_await expression twice.
        auto inspect = [restorer, path] { return restorer->inspectFile(path); };
        outcome.preview = co_await runOnWorker(std::move(inspect));
    } catch (...) {
        // The failure is stored in the outcome instead of being thrown out of the coroutine.
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

UnlockOutcome otherFailure(std::exception_ptr failure) {
    UnlockOutcome outcome;
    outcome.failure = std::move(failure);
    return outcome;
}

QCoro::Task<UnlockOutcome> unlockOnWorker(std::shared_ptr<const ProofPackageRestorer> restorer,
                                          std::optional<KeptFileTarget> target,
                                          std::shared_ptr<MemoryFile> memory, QString password,
                                          ProofPackagePreview preview,
                                          std::shared_ptr<UnlockControl> control) {
    UnlockOutcome outcome;
    // The one copy of the password from here on, wiped by the worker.
    const auto secret = std::make_shared<QString>(std::move(password));
    try {
        // The work is named before it is awaited: GCC 12 destroys a closure
        // temporary in a co_await expression twice.
        auto unlock = [restorer, target, memory, secret, preview, control] {
            // The guard wipes the password whether the unlock returns or throws.
            const auto wipe = qScopeGuard([&secret] { wipeText(*secret); });
            // A memory file takes precedence; with no kept-file target either, the media is
            // verified and then discarded.
            if (memory)
                return restorer->unlockVerified(
                    [memory] { return MediaSink::toMemoryFile(memory); }, QString(), *secret,
                    preview, control.get());
            if (!target)
                return restorer->unlockVerified([] { return MediaSink::discarding(); }, QString(),
                                                *secret, preview, control.get());
            return restorer->unlockToKeptFile(*target, *secret, preview, control.get());
        };
        outcome.media = co_await runOnWorker(std::move(unlock));
    } catch (const IntegrityError &e) {
        // IntegrityError is matched before PackageError, so that the digest it computed is also
        // reported.
        outcome.shown = e;
        outcome.changedFingerprint = e.computedSha256();
    } catch (const PackageError &e) {
        if (isShown(e))
            outcome.shown = e;
        else
            outcome = otherFailure(std::current_exception());
    } catch (...) {
        outcome = otherFailure(std::current_exception());
    }
    co_return outcome;
}

QCoro::Task<> deleteOnWorker(VerifiedProofMedia media) {
    auto remove = [media = std::move(media)] { media.deleteMedia(); }; // named: see inspectOnWorker
    co_await runOnWorker(std::move(remove));
}

void saveVerifiedCopy(const VerifiedProofMedia &media, const QString &destination,
                      const QString &package) {
    // The destination is checked against the package before anything is written.
    if (const std::optional<QString> problem = saveTargetProblem(destination, package))
        throw FileSystemError(destination, *problem);
    // An unpublished kept file whose target is the chosen destination is published in place, with
    // no copy.
    if (media.file && !media.file->isPublished() &&
        QFileInfo(media.file->targetPath()).absoluteFilePath() ==
            QFileInfo(destination).absoluteFilePath()) {
        media.file->publish();
        return;
    }
    // The kept file's descriptor is used when it has one; otherwise the media path is opened for
    // reading, and O_CLOEXEC keeps the descriptor from child processes.
    int input = media.file ? media.file->descriptor() : -1;
    if (input < 0)
        input = ::open(QFile::encodeName(media.path).constData(), O_RDONLY | O_CLOEXEC);
    if (input < 0)
        throw FileSystemError(
            media.path,
            QStringLiteral("Cannot open %1: %2").arg(media.path, qt_error_string(errno)));
    // Only a descriptor opened here is closed; one taken from media.file stays with that file.
    const auto closeInput = qScopeGuard([&media, input] {
        if (!media.file)
            ::close(input);
    });
    // Written beside the destination and put over it only when complete; that
    // replaces what stands at the destination, never a link's target.
    PrivateFile output(destination, PrivateFile::Access::asUmaskAllows);
    output.copyFrom(input);
    output.commit();
}

} // namespace qvn::session_work
