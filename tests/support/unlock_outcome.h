#pragma once

#include "verifier/domain/export/proof_package_restorer.h"

#include <QString>

#include <functional>

namespace qvn::test {

// A restorer over the default encryption handler, as the program builds it.
ProofPackageRestorer defaultRestorer();

// The outcome of an unlock as one comparable text: "success", "password",
// "integrity", "format: <message>", "type mismatch", "file system",
// "cancelled" or "other: <what>".
QString unlockOutcome(const std::function<void()> &unlock);

// Permission bits of the file at `path` (links followed), or -1 when it is absent.
int fileModeOf(const QString &path);

} // namespace qvn::test
