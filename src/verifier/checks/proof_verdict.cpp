/*
 * Reduces the open package's state to one ProofVerdict and names the screen that shows each
 * verdict. The conditions are tested in a fixed order, so an earlier one wins over every later
 * one.
 */
#include "verifier/checks/proof_verdict.h"

namespace qvn {

namespace {

// False when no line of that kind is present.
bool hasStatus(const QList<ProofCheckResult> &checks, CheckKind kind, CheckStatus status) {
    const ProofCheckResult *line = findCheck(checks, kind);
    return line && line->status == status;
}

} // namespace

ProofVerdict proofVerdictFor(bool hasPreview, bool hasVerifiedMedia,
                             const QList<ProofCheckResult> &checks, bool hasError) {
    // Tested before the preview, so a failed File line gives changed even when nothing is open.
    if (hasStatus(checks, CheckKind::file, CheckStatus::failed))
        return ProofVerdict::changed;
    if (!hasPreview)
        return hasError ? ProofVerdict::notFound : ProofVerdict::nothingOpen;
    if (!hasVerifiedMedia)
        return ProofVerdict::locked;
    // Both lines must be confirmed, so File confirmed with Signature absent gives notConfirmed.
    if (hasStatus(checks, CheckKind::file, CheckStatus::confirmed) &&
        hasStatus(checks, CheckKind::signature, CheckStatus::confirmed))
        return ProofVerdict::match;
    return ProofVerdict::notConfirmed;
}

QString screenName(ProofVerdict verdict) {
    switch (verdict) {
    case ProofVerdict::nothingOpen:
        return QStringLiteral("welcome");
    case ProofVerdict::notFound:
        return QStringLiteral("notFound");
    case ProofVerdict::locked:
        return QStringLiteral("unlock");
    case ProofVerdict::match:
        return QStringLiteral("match");
    case ProofVerdict::changed:
        return QStringLiteral("changed");
    case ProofVerdict::notConfirmed:
        // notConfirmed and any value outside the enum fall through to details.
        break;
    }
    return QStringLiteral("details");
}

} // namespace qvn
