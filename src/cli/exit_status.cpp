#include "exit_status.h"

namespace qvn::cli {

int exitStatusFor(ProofVerdict verdict) {
    switch (verdict) {
    case ProofVerdict::match:
        return ExitStatus::match;
    case ProofVerdict::changed:
    case ProofVerdict::notConfirmed:
        return ExitStatus::notConfirmed;
    case ProofVerdict::locked:
        return ExitStatus::locked;
    case ProofVerdict::notFound:
        return ExitStatus::notFound;
    case ProofVerdict::nothingOpen:
        break;
    }
    // Nothing open: only reachable when the open failed in a way reported apart.
    return ExitStatus::software;
}

} // namespace qvn::cli
