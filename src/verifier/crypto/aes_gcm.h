#pragma once

#include "verifier/crypto/crypto_error.h"

#include <QByteArray>
#include <QByteArrayView>

#include <span>

namespace qvn {

// One-shot AES-256-GCM openings on OpenSSL. Stateless and thread-safe; the
// caller decides on which thread they run. The tag is verified before any
// plaintext is released: a failed opening raises AuthenticationError and wipes
// what was written; keys, nonces and tags of the wrong length raise CryptoError.
namespace AesGcm {

inline constexpr qsizetype keyLength = 32;
inline constexpr qsizetype nonceLength = 12;
inline constexpr qsizetype tagLength = 16;

// One sealed piece: its nonce, its authenticated data, its ciphertext and tag.
struct SealedChunk {
    QByteArrayView nonce;
    QByteArrayView aad;
    QByteArrayView ciphertext;
    QByteArrayView tag;
};

// Opens `chunk` into a new array.
QByteArray open(QByteArrayView key, const SealedChunk &chunk);

// Opens `chunk` into `plaintext`, which must hold at least the ciphertext's
// size (it may be reused from chunk to chunk).
void open(QByteArrayView key, const SealedChunk &chunk, std::span<char> plaintext);

// Opens a version-1 sealed body: nonce (12) | tag (16) | ciphertext, no
// authenticated data. A body too short to hold nonce and tag does not
// authenticate.
QByteArray openBody(QByteArrayView key, QByteArrayView sealedBody);

} // namespace AesGcm
} // namespace qvn
