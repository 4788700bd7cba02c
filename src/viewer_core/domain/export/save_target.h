#pragma once

#include <QString>

#include <optional>

namespace qvn {

// Why the verified media cannot be saved at `destination`; none when it looks
// writable. The package itself is never a destination (saving never changes
// a package), and neither is a link (it would be followed to a file the user
// did not name) nor anything but a regular file (a device, a FIFO or a socket
// would be replaced by a plain file). The sentence starts "cannot save to".
std::optional<QString> saveTargetProblem(const QString &destination, const QString &package);

} // namespace qvn
