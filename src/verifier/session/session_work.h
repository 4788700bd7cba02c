#pragma once

#include "verifier/base/errors.h"
#include "verifier/domain/export/proof_package_restorer.h"

#include <QElapsedTimer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <mutex>
#include <optional>

// The work that the viewer session hands to the worker pool, and what comes
// back of it. Each task is awaited on the user-interface thread.
namespace qvn::session_work {

// Passes on the first and the last progress report of an unlock or a
// comparison and otherwise at most one per percent of the total or per 50 ms.
// Called on the worker.
class ProgressThrottle {
public:
    bool pass(qint64 done, qint64 total);

private:
    std::mutex m_mutex;
    QElapsedTimer m_clock;
    qint64 m_lastDone = 0;
};

// How an inspection ended: a preview or a failure (of any kind).
struct InspectOutcome {
    std::optional<ProofPackagePreview> preview;
    std::exception_ptr failure;
};

QCoro::Task<InspectOutcome> inspectOnWorker(std::shared_ptr<const ProofPackageRestorer> restorer,
                                            QString path);

// How an unlock ended: with verified media, with a package failure that the
// session shows, or with any other failure, which goes on to the event loop.
struct UnlockOutcome {
    std::optional<VerifiedProofMedia> media;
    std::optional<PackageError> shown;
    // With an integrity failure: the fingerprint of the media as decrypted.
    QString changedFingerprint;
    std::exception_ptr failure;

    void rethrowFailure() const {
        if (failure)
            std::rethrow_exception(failure);
    }
};

UnlockOutcome otherFailure(std::exception_ptr failure);

// Unlocks into `memory` when given, else into a kept file staged for
// `target` (ProofPackageRestorer::unlockToKeptFile), or nowhere without
// either. The password's characters
// are overwritten once the unlock is over (wipeText).
QCoro::Task<UnlockOutcome> unlockOnWorker(std::shared_ptr<const ProofPackageRestorer> restorer,
                                          std::optional<KeptFileTarget> target,
                                          std::shared_ptr<MemoryFile> memory, QString password,
                                          ProofPackagePreview preview,
                                          std::shared_ptr<UnlockControl> control);

QCoro::Task<> deleteOnWorker(VerifiedProofMedia media);

// Saves the verified media at `destination` when saveTargetProblem finds
// nothing against it (`package`: the open package's path, never replaced).
// Media staged for that very destination (MediaOutput::Kind::file) is put in
// place as it is; any other is copied from the descriptor kept since the
// verification (never from a name, which may have been replaced since) into
// a private file beside the destination, which takes its place only when
// complete. Raises FileSystemError.
void saveVerifiedCopy(const VerifiedProofMedia &media, const QString &destination,
                      const QString &package);

} // namespace qvn::session_work
