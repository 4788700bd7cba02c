#include "exit_status.h"

namespace qvn::cli {

int exitStatusFor(ProofVerdict verdict, std::optional<PackageError::Kind> errorKind) {
    // A malformed body or sealed metadata is as much a malformed package as a
    // malformed header, which ends in notFound.
    if (verdict == ProofVerdict::locked && errorKind == PackageError::Kind::format)
        return ExitStatus::dataError;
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
