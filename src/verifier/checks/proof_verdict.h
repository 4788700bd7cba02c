#pragma once

#include "verifier/checks/proof_check_result.h"

#include <QList>
#include <QObject>
#include <QString>

namespace qvn {

namespace verdicts {
Q_NAMESPACE

// What the state of the open package adds up to. The window's screen, the
// command-line verifier's exit status and every report follow from it.
enum class ProofVerdict {
    nothingOpen,  // no package open and no failure to show
    notFound,     // the last open failed: no readable package
    locked,       // a package is open but its media was not verified
    match,        // media verified, File and Signature confirmed
    changed,      // the File check failed
    notConfirmed, // media verified, but not every check confirmed

    // The same values as QML spells enumeration keys (upper case first), for
    // the views: `ProofVerdict.Match` there is `ProofVerdict::match` here.
    NothingOpen = nothingOpen,
    NotFound = notFound,
    Locked = locked,
    Match = match,
    Changed = changed,
    NotConfirmed = notConfirmed,
};
Q_ENUM_NS(ProofVerdict)

} // namespace verdicts

using verdicts::ProofVerdict;

// The verdict over the four facts it reads. A failed File line wins over
// everything else (it is shown even when the open that followed failed).
ProofVerdict proofVerdictFor(bool hasPreview, bool hasVerifiedMedia,
                             const QList<ProofCheckResult> &checks, bool hasError);

// The name of the screen that shows `verdict`, as reports and scripts read
// it: "welcome", "notFound", "unlock", "match", "changed" or "details".
QString screenName(ProofVerdict verdict);

} // namespace qvn
