/*
 * Signs proof manifests as an owner for tests, using libsecp256k1 and Keccak-256. addressOf
 * derives an address from a private key. signPersonalHash wraps a 32-byte hash with
 * personalMessageDigest and makes a recoverable signature over the result. signedProofRecord fills
 * a ProofManifest, hashes its canonical JSON, signs that hash and returns the map with the hash
 * and the signature. Every call shares one context that is created on first use.
 */
#include "support/test_signer.h"

#include "verifier/crypto/keccak256.h"
#include "verifier/domain/proof/canonical_json.h"
#include "verifier/domain/proof/proof_manifest.h"

#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <stdexcept>

namespace qvn::test {
namespace {

const unsigned char *bytesOf(QByteArrayView view) {
    return reinterpret_cast<const unsigned char *>(view.data());
}

// Signing needs a context with its own precomputation (not the static one).
const secp256k1_context *signingContext() {
    // Created on the first call and never destroyed; C++ initialises a function-local static only
    // once, even across threads.
    static secp256k1_context *const context = secp256k1_context_create(SECP256K1_CONTEXT_NONE);
    return context;
}

void requireLength(QByteArrayView bytes, qsizetype length, const char *what) {
    if (bytes.size() != length)
        throw std::invalid_argument(what);
}

} // namespace

// Big-endian, so byte 31 holds the lowest byte: n = 258 gives 0x01 in byte 30 and 0x02 in byte 31.
// The upper 24 bytes stay zero.
QByteArray privateKeyOf(quint64 n) {
    QByteArray key(32, '\0');
    for (int i = 0; i < 8; ++i)
        key[31 - i] = char((n >> (8 * i)) & 0xFF);
    return key;
}

QByteArray testOwnerKey() {
    return QByteArray::fromHex("4c0883a69102937d6231471b5dbb6204fe5129617082792ae468d01a3f362318");
}

QString testOwnerAddress() {
    return addressOf(testOwnerKey());
}

QString addressOf(QByteArrayView privateKey32) {
    requireLength(privateKey32, 32, "private key must be 32 bytes");
    secp256k1_pubkey publicKey;
    // libsecp256k1 rejects a zero key and one not below the curve order, and both cases throw.
    if (!secp256k1_ec_pubkey_create(signingContext(), &publicKey, bytesOf(privateKey32)))
        throw std::invalid_argument("invalid private key");
    unsigned char serialized[65];
    size_t length = sizeof serialized;
    secp256k1_ec_pubkey_serialize(signingContext(), serialized, &length, &publicKey,
                                  SECP256K1_EC_UNCOMPRESSED);
    // The uncompressed form starts with a 0x04 prefix byte. Skipping it hashes only X and Y, 64
    // bytes in all.
    const QByteArray digest = keccak256(QByteArrayView(serialized + 1, 64));
    return QStringLiteral("0x") + QString::fromLatin1(digest.right(20).toHex());
}

QByteArray personalMessageDigest(QByteArrayView hash32) {
    requireLength(hash32, 32, "hash must be 32 bytes");
    // The prefix is split into two literals because "E" is a hex digit; written as one literal,
    // the escape would read as "\x19E".
    QByteArray message("\x19"
                       "Ethereum Signed Message:\n32");
    message.append(hash32);
    return keccak256(message);
}

QByteArray signPersonalHash(QByteArrayView privateKey32, QByteArrayView hash32) {
    requireLength(privateKey32, 32, "private key must be 32 bytes");
    const QByteArray digest = personalMessageDigest(hash32);
    secp256k1_ecdsa_recoverable_signature signature;
    // Null nonce arguments select libsecp256k1's default RFC 6979 nonce, so the same key and hash
    // always give the same signature.
    if (!secp256k1_ecdsa_sign_recoverable(signingContext(), &signature, bytesOf(digest),
                                          bytesOf(privateKey32), nullptr, nullptr))
        throw std::invalid_argument("signing failed");
    QByteArray out(65, '\0');
    int recoveryId = 0;
    secp256k1_ecdsa_recoverable_signature_serialize_compact(
        signingContext(), reinterpret_cast<unsigned char *>(out.data()), &recoveryId, &signature);
    // Recovery id 0 or 1 becomes v 27 or 28.
    out[64] = char(27 + recoveryId);
    return out;
}

QJsonObject signedProofRecord(const SignedRecordFields &fields) {
    ProofManifest manifest;
    manifest.media_sha256 = fields.mediaSha256;
    manifest.media_len = fields.mediaLength;
    manifest.mime = fields.mime;
    manifest.captured_at = parseCapturedAt(fields.capturedAt);
    // With no address given, the manifest names the signer's own address.
    manifest.owner_address =
        fields.ownerAddress.isEmpty() ? addressOf(fields.privateKey) : fields.ownerAddress;

    // The hash covers the canonical JSON, with captured_at as parsed. Its hex is decoded back to
    // 32 bytes for signing.
    const QString hashHex = sha256HexUtf8(manifest.toCanonicalJson());
    const QByteArray signature =
        signPersonalHash(fields.privateKey, QByteArray::fromHex(hashHex.toLatin1()));
    QJsonObject manifestMap = manifest.toJson();
    if (!fields.ownerAddress.isEmpty()) // as given; the hash covers the normalised form
        manifestMap.insert(QStringLiteral("owner_address"), fields.ownerAddress);
    return QJsonObject{
        {QStringLiteral("manifest"), manifestMap},
        {QStringLiteral("manifest_hash"), hashHex},
        {QStringLiteral("owner_signature"),
         QStringLiteral("0x") + QString::fromLatin1(signature.toHex())},
    };
}

// The other fields keep the defaults of SignedRecordFields: the test owner key, its derived
// address and the default capture time.
QJsonObject signedProofRecord(const QString &mediaSha256, qint64 mediaLength, const QString &mime) {
    SignedRecordFields fields;
    fields.mediaSha256 = mediaSha256;
    fields.mediaLength = mediaLength;
    fields.mime = mime;
    return signedProofRecord(fields);
}

} // namespace qvn::test
