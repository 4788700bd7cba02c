#include "exit_status.h"

#include <algorithm>
#include <array>

namespace qvn::cli {

namespace {

// From the least serious to the most; signals come above all of them.
constexpr std::array<int, 10> bySeriousness = {
    ExitStatus::match,     ExitStatus::notConfirmed, ExitStatus::locked,       ExitStatus::notFound,
    ExitStatus::dataError, ExitStatus::noInput,      ExitStatus::cannotCreate, ExitStatus::ioError,
    ExitStatus::software,  ExitStatus::usage};

int seriousness(int status) {
    if (status > ExitStatus::signalBase)
        return int(bySeriousness.size()) + status;
    const auto found = std::find(bySeriousness.begin(), bySeriousness.end(), status);
    // A status of no known kind counts as an internal failure.
    if (found == bySeriousness.end())
        return seriousness(ExitStatus::software);
    return int(found - bySeriousness.begin());
}

} // namespace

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

int mostSeriousStatus(const QList<int> &statuses) {
    int worst = ExitStatus::match;
    for (const int status : statuses)
        if (seriousness(status) > seriousness(worst))
            worst = status;
    return worst;
}

} // namespace qvn::cli
