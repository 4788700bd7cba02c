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

// A fresh hidden name in the folder of `destination`, for media written there
// before it may take the destination's place (the rename is then cheap and
// atomic).
QString stagingPathBeside(const QString &destination);

// Renames the finished file `staged` over `destination` when
// saveTargetProblem finds nothing against it, and makes the rename durable.
// Raises FileSystemError; `staged` is left as it was then.
void moveIntoPlace(const QString &staged, const QString &destination, const QString &package);

// Writes `bytes` to a private file beside `destination` (PrivateFile: 0600 and
// without a name until it is in place) and puts it there: nothing is written
// when saveTargetProblem refuses the destination, and nothing stays behind
// when the write or the move fails (FileSystemError).
void saveBytes(const QByteArray &bytes, const QString &destination, const QString &package);

} // namespace qvn
