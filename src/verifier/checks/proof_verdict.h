#pragma once

#include "verifier/checks/proof_check_result.h"

#include <QList>

namespace qvn {

// What the state of the open package adds up to. The screen, the command-line
// verifier's exit status and its report all follow from it.
enum class ProofVerdict {
    nothingOpen,  // no package open and no failure to show
    notFound,     // the last open failed: no readable package
    locked,       // a package is open but its media was not verified
    match,        // media verified, File and Signature confirmed
    changed,      // the File check failed
    notConfirmed, // media verified, but not every check confirmed
};

// The verdict over the four facts it reads. A failed File line wins over
// everything else (it is shown even when the open that followed failed).
ProofVerdict proofVerdictFor(bool hasPreview, bool hasVerifiedMedia,
                             const QList<ProofCheckResult> &checks, bool hasError);

} // namespace qvn
