#pragma once

#include "verifier/checks/proof_check_result.h"
#include "verifier/domain/export/loose_copy_comparison.h"
#include "verifier/domain/proof/proof_manifest.h"

#include <QString>

#include <optional>

namespace qvn {

// What a loose file was shown to be, once the fingerprints are compared and
// the record's Signature check is known. Anyone can write a fingerprint into
// a package header: only a confirmed owner signature vouches for one.
enum class LooseCopyMatch {
    // The file's fingerprint is the one the record's manifest names and the
    // Signature check confirmed the owner's signature over it; the header
    // names the same fingerprint.
    signedFingerprint,
    // The file's fingerprint is the one written in the package (header and
    // record, if any), but no confirmed owner signature covers it: there is
    // no record, the record has no signature, or the signature fails.
    unsignedFingerprint,
    // The file's fingerprint is neither the header's nor the record's.
    differentBytes,
    // The header and the record name different media: the file is at most
    // one of them (LooseCopyComparison::matchesPackage / matchesRecord).
    recordDisagrees,
};

// "signedFingerprint", "unsignedFingerprint", "differentBytes", "recordDisagrees".
QString looseCopyMatchName(LooseCopyMatch match);

// Which of the package's fingerprints the file's fingerprint is.
enum class MatchedFingerprint { none, header, record, headerAndRecord };

// "none", "header", "record", "headerAndRecord".
QString matchedFingerprintName(MatchedFingerprint matched);

// A loose file compared with a package, with what that establishes. A plain
// value; building it is pure and thread-safe.
struct CheckedLooseCopy : LooseCopyComparison {
    // The Signature check of the package's record (ProofChecks::signature).
    ProofCheckResult signature;
    LooseCopyMatch match = LooseCopyMatch::differentBytes;
    // The owner whose confirmed signature covers the record's fingerprint:
    // "0x" and 40 lower-case hexadecimal digits; empty unless the signature
    // is confirmed.
    QString owner;
    // An unlock of this package decrypted media with the file's fingerprint:
    // only then is the file known to be the media sealed in the package.
    bool sealedMediaShown = false;

    MatchedFingerprint matched() const;
    // The fingerprint the file matched (the header's when it matched both);
    // none when it matched neither.
    std::optional<QString> matchedSha256() const;

    // `signature` is the Signature check of `record`, the record of the
    // package compared with; `unlockedSha256` the fingerprint of the media an
    // unlock of that package decrypted, if one did.
    static CheckedLooseCopy of(const LooseCopyComparison &comparison,
                               const std::optional<ProofRecord> &record,
                               const ProofCheckResult &signature,
                               const std::optional<QString> &unlockedSha256 = std::nullopt);
};

} // namespace qvn
