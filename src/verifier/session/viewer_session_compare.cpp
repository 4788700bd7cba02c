// The session's comparison of a loose file with the open package's media.

#include "verifier/session/viewer_session.h"

#include "verifier/checks/proof_checks.h"
#include "verifier/session/progress_relay.h"
#include "verifier/session/worker_task.h"

#include <QFileInfo>
#include <QPointer>

namespace qvn {

namespace {

// The fingerprint of the media that an unlock of `preview`'s package
// decrypted, while the session holds that media.
std::optional<QString> unlockedSha256(const std::optional<VerifiedProofMedia> &media,
                                      const ProofPackagePreview &preview) {
    if (!media || media->preview.sourcePath != preview.sourcePath ||
        media->preview.head != preview.head)
        return std::nullopt;
    return media->mediaSha256;
}

} // namespace

const ComparisonOutcome *ViewerSession::shownComparison() const {
    if (!m_lastComparison || !m_preview ||
        m_preview->sourcePath.value_or(QString()) != m_lastComparison->packagePath ||
        m_preview->head != m_lastComparison->packageHead)
        return nullptr;
    return &*m_lastComparison;
}

void ViewerSession::cancelComparison() {
    if (m_comparisonControl)
        m_comparisonControl->cancel();
}

void ViewerSession::_setComparisonProgress(qint64 done, qint64 total) {
    if (m_comparisonDone == done && m_comparisonTotal == total)
        return;
    m_comparisonDone = done;
    m_comparisonTotal = total;
    emit comparisonProgressChanged();
}

QCoro::Task<std::optional<ComparisonOutcome>> ViewerSession::compareFile(QString path) {
    if (!m_preview)
        co_return std::nullopt;
    const ProofPackagePreview preview = *m_preview;
    // A newer comparison overtakes this one: stop the older one's reading.
    if (m_comparisonControl)
        m_comparisonControl->cancel();
    const quint64 operation = ++m_comparisonGeneration;
    ViewerSession *target = this;
    const std::shared_ptr<UnlockControl> control =
        relayedControl(this, [target, operation](qint64 done, qint64 total) {
            if (target->m_comparisonGeneration == operation)
                target->_setComparisonProgress(done, total);
        });
    m_comparisonControl = control;
    ComparisonOutcome outcome{preview.sourcePath.value_or(QString()),
                              preview.head,
                              path,
                              QFileInfo(path).size(),
                              std::nullopt,
                              nullptr};
    m_comparison = outcome;
    _setComparisonProgress(0, 0);
    emit comparisonChanged();

    QPointer<ViewerSession> self(this);
    // The open ran the record's Signature check; it needs no password.
    const std::optional<ProofCheckResult> signature = m_recordSignature;
    // Named before it is awaited: GCC 12 destroys a closure temporary in a
    // co_await expression twice.
    auto work = [path, preview, signature, control] {
        return CheckedLooseCopy::of(
            LooseCopyComparison::compare(path, preview, control.get()), preview.record,
            signature ? *signature : ProofChecks::signature(preview.record));
    };
    try {
        outcome.result = co_await runOnWorker(std::move(work));
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    // An unlock that ended meanwhile counts: it shows what the package seals.
    if (self && outcome.result)
        outcome.result =
            CheckedLooseCopy::of(*outcome.result, preview.record, outcome.result->signature,
                                 unlockedSha256(m_verifiedMedia, preview));
    if (self && m_comparisonGeneration == operation) {
        m_comparisonControl.reset();
        m_comparison.reset();
        m_lastComparison = outcome;
        _setComparisonProgress(0, 0);
        emit comparisonChanged();
    }
    co_return outcome;
}

} // namespace qvn
