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
    std::exception_ptr failure;

    void rethrowFailure() const {
        if (failure)
            std::rethrow_exception(failure);
    }
};

UnlockOutcome otherFailure(std::exception_ptr failure);

// `makeSink` writes the media to `outputPath` (or nowhere: `outputPath` empty).
QCoro::Task<UnlockOutcome> unlockOnWorker(std::shared_ptr<const ProofPackageRestorer> restorer,
                                          MediaSink::Factory makeSink, QString outputPath,
                                          QString password, ProofPackagePreview preview,
                                          std::shared_ptr<UnlockControl> control);

QCoro::Task<> deleteOnWorker(VerifiedProofMedia media);

// Copies `source` to `destination` when saveTargetProblem finds nothing
// against it (`package`: the open package's path, never replaced): written
// beside it and renamed over it only when complete. Raises FileSystemError.
void saveCopy(const QString &source, const QString &destination, const QString &package);

} // namespace qvn::session_work
