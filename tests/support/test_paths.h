#pragma once

#include <QString>

#include <optional>
#include <utility>

#include <sys/types.h>

namespace qvn::test {

// Read-only test data made elsewhere (peer vectors and golden packages), kept
// under tests/data/.
QString testDataDir();
QString goldenDir();
QString wycheproofDir();

// The media facts reader built with the tests (tests land in bin/tests/, the
// reader in bin/).
QString mediaFactsProgram();

// Reads a whole file; fails the calling test's process with a clear message if it cannot.
QByteArray readFileOrDie(const QString &path);

// The file found at `path` now (following links, as /proc/self/fd/N), by
// device and inode; none when there is none. A file kept only by a descriptor
// is gone once its identity is, even when a later file takes the same number.
using FileIdentity = std::pair<dev_t, ino_t>;
std::optional<FileIdentity> fileIdentity(const QString &path);

} // namespace qvn::test
