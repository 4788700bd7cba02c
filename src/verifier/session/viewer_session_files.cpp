// What the session shows and keeps of the open package, apart from the
// operations that run its work (viewer_session.cpp).

#include "verifier/session/viewer_session.h"

#include "verifier/session/session_work.h"
#include "verifier/session/worker_task.h"

#include <stdexcept>

namespace qvn {

using namespace session_work;

ProofVerdict ViewerSession::verdict() const {
    return proofVerdictFor(m_preview.has_value(), m_verifiedMedia.has_value(), m_checks,
                           m_error.has_value());
}

std::optional<RecordDetails> ViewerSession::recordDetails() const {
    if (!m_preview)
        return std::nullopt;
    const VerifiedProofMedia *media = m_verifiedMedia ? &*m_verifiedMedia : nullptr;
    if (!m_recordSignature)
        return RecordDetails::of(*m_preview, media);
    return RecordDetails::of(*m_preview, *m_recordSignature, media);
}

QCoro::Task<> ViewerSession::openChosenPackage(PackageChoice choice) {
    m_lastChoice = std::move(choice);
    emit filesChosen();
    if (m_lastChoice->package)
        co_await openPackage(*m_lastChoice->package);
}

QCoro::Task<> ViewerSession::saveVerifiedMedia(QString destinationPath) {
    if (!m_verifiedMedia)
        throw std::logic_error("Unlock a package before saving media.");
    // The copy holds the verified file open until the save is done, even if
    // the session lets it go meanwhile.
    const VerifiedProofMedia media = *m_verifiedMedia;
    const QString package = media.preview.sourcePath.value_or(QString());
    auto copy = [media, destinationPath, package] {
        saveVerifiedCopy(media, destinationPath, package);
    }; // named: see inspectOnWorker
    co_await runOnWorker(std::move(copy));
}

void ViewerSession::clearForDone() {
    m_preview.reset();
    m_recordSignature.reset();
    m_checks.clear();
    m_error.reset();
    m_errorKind.reset();
    m_packageDigest.reset();
    m_changedFingerprint.clear();
    emit cleared();
}

} // namespace qvn
