#pragma once

#include "verifier/base/errors.h"
#include "verifier/checks/proof_verdict.h"

#include <QList>

#include <optional>

namespace qvn::cli {

// The exit statuses of qvnproof. The first five follow the verdict; the others follow the BSD
// sysexits conventions.
namespace ExitStatus {
inline constexpr int match = 0;
inline constexpr int notConfirmed = 1; // changed or details
inline constexpr int locked = 2;       // the package stayed locked
inline constexpr int notFound = 3;     // not a readable package
// compare: the file has the fingerprint written in the package, but no
// confirmed owner signature covers it (no record, no signature, or one that fails)
inline constexpr int notSigned = 4;
inline constexpr int usage = 64;
inline constexpr int dataError = 65;    // the package opened but what it seals is malformed
inline constexpr int noInput = 66;      // the package file cannot be read
inline constexpr int software = 70;     // an unexpected failure
inline constexpr int cannotCreate = 73; // the --save destination cannot be written
inline constexpr int ioError = 74;      // a private file or standard output could not be written
inline constexpr int signalBase = 128;  // + the signal number
} // namespace ExitStatus

// The status of a run that ended with the session in `verdict`, after a
// failure of `errorKind` if any.
int exitStatusFor(ProofVerdict verdict, std::optional<PackageError::Kind> errorKind);

// The status of several packages checked in one run: the most serious of
// theirs, in this order from the most serious: interrupted (128 + signal),
// usage 64, internal failure 70, private file not writable 74, --save
// destination not writable 73, unreadable 66, malformed sealed contents 65,
// not a valid package 3, locked 2, changed or details 1, match 0. Match (0)
// only when every status is 0, and for no status at all.
int mostSeriousStatus(const QList<int> &statuses);

} // namespace qvn::cli
