#pragma once

#include <QString>

#include <optional>

namespace qvn::cli {

// Why the verified media could not be saved at `destination`, judged before
// the unlock so that a slow unlock is not wasted; none when it looks writable.
// The package itself is never a destination: saving never changes the package.
std::optional<QString> saveDestinationProblem(const QString &destination, const QString &package);

} // namespace qvn::cli
