#pragma once

#include "verifier/checks/proof_check_result.h"
#include "verifier/domain/proof/proof_manifest.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qvn {

// The File and Signature checks run after an unlock. Stateless; safe on any thread.
class ProofChecks {
public:
    // Compares the decrypted media's SHA-256 with the package fingerprint and,
    // when the package has a proof record, with the manifest's `media_sha256`
    // (all trimmed and lower-cased). Never fails.
    static ProofCheckResult file(const QString &decryptedSha256, const QString &packageFingerprint,
                                 const std::optional<QString> &manifestSha256);

    // Checks that the manifest hashes to the recorded `manifest_hash` and that
    // `owner_signature` recovers to the manifest's `owner_address`. Never fails:
    // every error inside becomes the line "Owner signature could not be checked.".
    static ProofCheckResult signature(const std::optional<ProofRecord> &record);

    // The signer of a 32-byte hash signed as an EIP-191 personal message, as
    // "0x" and 40 lower-case hexadecimal digits. `sig65` is r (32) | s (32) | v
    // (1); v 0 and 1 count as 27 and 28. Raises InvalidArgumentError on wrong
    // lengths and CryptoError when no public key results.
    static QString recoverPersonalAddress(QByteArrayView hash32, QByteArrayView sig65);

private:
    // Trimmed, lower-cased, one leading "0x" removed.
    static QString strip0x(const QString &text);
    static ProofCheckResult checkSignature(const ProofRecord &record);
};

} // namespace qvn
