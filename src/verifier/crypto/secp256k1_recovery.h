#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qvn {

// ECDSA public-key recovery on secp256k1 (SEC 1 v2, 4.1.6) on libsecp256k1.
// `hash32` is the 32-byte message hash, `r` and `s` are 32-byte big-endian
// unsigned integers and `recoveryId` selects the candidate point (0 to 3).
// Returns the 64-byte uncompressed public key X || Y (big-endian, no 0x04 tag).
// Raises CryptoError when an argument has the wrong length, r or s is zero or
// not below the group order, the recovery id is outside 0 to 3, or no public key
// results. High-s signatures are accepted. Pure and thread-safe.
QByteArray recoverSecp256k1PublicKey(QByteArrayView hash32, QByteArrayView r, QByteArrayView s,
                                     int recoveryId);

} // namespace qvn
