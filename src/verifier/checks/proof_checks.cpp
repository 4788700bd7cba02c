/*
 * Runs the File and Signature checks and returns them as display lines. The File check compares
 * normalised fingerprints. The Signature check hashes the manifest's canonical JSON again with
 * SHA-256, then decodes the stored hash and signature from hexadecimal. It recovers the signer
 * with secp256k1 recovery from an EIP-191 personal-message hash and compares that address with the
 * manifest owner. signature turns any exception from these steps into a failed line.
 */
#include "verifier/checks/proof_checks.h"

#include "verifier/base/errors.h"
#include "verifier/crypto/keccak256.h"
#include "verifier/crypto/secp256k1_recovery.h"
#include "verifier/domain/proof/canonical_json.h"

#include <exception>
#include <stdexcept>

namespace qvn {
namespace {

ProofCheckResult fileLine(CheckStatus status, const char *detail) {
    return {CheckKind::file, status, QString::fromLatin1(detail)};
}

ProofCheckResult signatureLine(CheckStatus status, const QString &detail) {
    return {CheckKind::signature, status, detail};
}

// Gives the value of one hexadecimal digit, or -1 for any other character, which decodeStoredHex
// treats as failure.
int hexNibble(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Hexadecimal exactly as stored, apart from one leading lower-case "0x": both
// letter cases are accepted; white space, "0X", any other character or an odd
// number of digits fail.
QByteArray decodeStoredHex(const QString &stored) {
    const QStringView digits =
        stored.startsWith(QLatin1String("0x")) ? QStringView(stored).mid(2) : QStringView(stored);
    // The length is checked on the digits after the prefix, so "0xabc" has three digits and fails.
    if (digits.size() % 2 != 0)
        throw std::invalid_argument("odd number of hexadecimal digits");
    QByteArray bytes(digits.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = hexNibble(digits[2 * i]);
        const int low = hexNibble(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            throw std::invalid_argument("not a hexadecimal digit");
        // The digits "1f" give high 1 and low 15, which is the byte 0x1f.
        bytes[i] = char((high << 4) | low);
    }
    return bytes;
}

QByteArray personalMessageHash(QByteArrayView hash32) {
    // The EIP-191 prefix for a 32-byte message is joined to the hash, and Keccak-256 hashes the
    // result. The literal is split because the "E" after \x19 is a hexadecimal digit and would
    // otherwise lengthen the escape.
    QByteArray message("\x19"
                       "Ethereum Signed Message:\n32");
    message.append(hash32);
    return keccak256(message);
}

} // namespace

ProofCheckResult ProofChecks::file(const QString &decryptedSha256,
                                   const QString &packageFingerprint,
                                   const std::optional<QString> &manifestSha256) {
    const QString decrypted = decryptedSha256.trimmed().toLower();
    // Both sides are trimmed and lower-cased, so case and surrounding spaces never make
    // fingerprints differ.
    if (decrypted != packageFingerprint.trimmed().toLower())
        return fileLine(CheckStatus::failed,
                        "Decrypted media does not match the fingerprint in the package.");
    // Skipped when there is no manifest fingerprint; otherwise the decrypted fingerprint must
    // equal it too.
    if (manifestSha256 && manifestSha256->trimmed().toLower() != decrypted)
        return fileLine(CheckStatus::failed, "Decrypted media does not match the signed manifest.");
    return fileLine(CheckStatus::confirmed,
                    "Decrypted media matches the fingerprint recorded in this package.");
}

ProofCheckResult ProofChecks::signature(const std::optional<ProofRecord> &record) {
    // A record whose signature is blank counts as absent, not failed.
    if (!record || record->owner_signature.trimmed().isEmpty())
        return signatureLine(CheckStatus::absent,
                             QStringLiteral("This package has no owner signature."));
    try {
        // Any std::exception thrown by the check, such as one for a character that is not a
        // hexadecimal digit, becomes the failed line below.
        return checkSignature(*record);
    } catch (const std::exception &) {
        return signatureLine(CheckStatus::failed,
                             QStringLiteral("Owner signature could not be checked."));
    }
}

ProofCheckResult ProofChecks::checkSignature(const ProofRecord &record) {
    // The stored hash is trimmed and lower-cased before it is compared with the one computed from
    // the canonical JSON.
    const QString computedHash = sha256HexUtf8(record.manifest.toCanonicalJson());
    if (computedHash != record.manifest_hash.trimmed().toLower())
        return signatureLine(
            CheckStatus::failed,
            QStringLiteral("Canonical manifest hash does not match the embedded manifest hash."));

    // Decoding reads the stored text as it is. Surrounding white space, which the comparison above
    // allows, makes it throw, and the line ends as "could not be checked".
    const QByteArray hash = decodeStoredHex(record.manifest_hash);
    const QByteArray signature = decodeStoredHex(record.owner_signature);
    const QString signer = recoverPersonalAddress(hash, signature);
    // Both addresses go through strip0x, so case, spaces and the prefix do not matter.
    if (strip0x(signer) != strip0x(record.manifest.owner_address))
        return signatureLine(
            CheckStatus::failed,
            QStringLiteral("Owner signature does not recover to the manifest owner address."));
    return signatureLine(CheckStatus::confirmed,
                         QStringLiteral("Signature recovers to ") + signer + u'.');
}

QString ProofChecks::recoverPersonalAddress(QByteArrayView hash32, QByteArrayView sig65) {
    if (hash32.size() != 32)
        throw InvalidArgumentError(QStringLiteral("hash32"), QString::number(hash32.size()),
                                   QStringLiteral("Manifest hash must be 32 bytes."));
    if (sig65.size() != 65)
        throw InvalidArgumentError(QStringLiteral("sig65"), QString::number(sig65.size()),
                                   QStringLiteral("Owner signature must be 65 bytes."));
    // The last byte is v, and values below 27 are raised by 27. The recovery id v - 27 is
    // therefore 0 for v 0 or 27 and 1 for v 1 or 28.
    int v = static_cast<unsigned char>(sig65[64]);
    if (v < 27)
        v += 27;
    const QByteArray publicKey = recoverSecp256k1PublicKey(
        personalMessageHash(hash32), sig65.first(32), sig65.sliced(32, 32), v - 27);
    // Keeps the last 20 bytes of the Keccak-256 hash of the recovered public key, written as
    // lower-case hexadecimal after "0x".
    const QByteArray address = keccak256(publicKey).right(20);
    return QStringLiteral("0x") + QString::fromLatin1(address.toHex());
}

QString ProofChecks::strip0x(const QString &text) {
    const QString lowered = text.trimmed().toLower();
    // Only one prefix is removed, so "0x0xab" becomes "0xab".
    return lowered.startsWith(QLatin1String("0x")) ? lowered.mid(2) : lowered;
}

} // namespace qvn
