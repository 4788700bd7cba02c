/*
 * Recovers the public key behind a signature on a 32-byte hash with libsecp256k1's static context.
 * checkArguments rejects bad lengths, ids and zero scalars with CryptoError before the library
 * sees them. The compact form r || s is parsed and the key recovered. The key is then serialised
 * uncompressed and its leading tag byte dropped.
 */
#include "verifier/crypto/secp256k1_recovery.h"

#include "verifier/crypto/crypto_error.h"

#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include <algorithm>
#include <cstring>

namespace qvn {
namespace {

bool isZero(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

void checkArguments(QByteArrayView hash32, QByteArrayView r, QByteArrayView s, int recoveryId) {
    if (hash32.size() != 32 || r.size() != 32 || s.size() != 32)
        throw CryptoError("secp256k1 recovery: hash, r and s must be 32 bytes each");
    // An out-of-range id would reach the library's illegal-argument callback, which aborts.
    if (recoveryId < 0 || recoveryId > 3)
        throw CryptoError("secp256k1 recovery: recovery id must be 0 to 3");
    // Zero r or s is refused here with its own message, before parsing.
    if (isZero(r) || isZero(s))
        throw CryptoError("secp256k1 recovery: r and s must not be zero");
}

} // namespace

QByteArray recoverSecp256k1PublicKey(QByteArrayView hash32, QByteArrayView r, QByteArrayView s,
                                     int recoveryId) {
    checkArguments(hash32, r, s, recoveryId);
    unsigned char compact[64];
    std::memcpy(compact, r.data(), 32);
    std::memcpy(compact + 32, s.data(), 32);

    // The static context needs no creation or freeing, so each call stands alone.
    const secp256k1_context *context = secp256k1_context_static;
    secp256k1_ecdsa_recoverable_signature signature;
    // Rejects r or s not below the group order.
    if (!secp256k1_ecdsa_recoverable_signature_parse_compact(context, &signature, compact,
                                                             recoveryId))
        throw CryptoError("secp256k1 recovery: r or s is not below the group order");

    secp256k1_pubkey publicKey;
    if (!secp256k1_ecdsa_recover(context, &publicKey, &signature,
                                 reinterpret_cast<const unsigned char *>(hash32.data())))
        throw CryptoError("secp256k1 recovery: no public key results");

    unsigned char serialized[65];
    size_t length = sizeof serialized;
    // With SECP256K1_EC_UNCOMPRESSED the output is 65 bytes and byte 0 is the 0x04 tag, which the
    // return skips.
    secp256k1_ec_pubkey_serialize(context, serialized, &length, &publicKey,
                                  SECP256K1_EC_UNCOMPRESSED);
    return QByteArray(reinterpret_cast<const char *>(serialized + 1), 64);
}

} // namespace qvn
