#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <span>
#include <stdexcept>

namespace qvn {

// A failure of the cryptographic facility: authentication failed, a key or nonce
// of the wrong length, a body too short to split. Carries no user message.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// AES-256-GCM openings and SHA-256 fingerprints on OpenSSL. Stateless and
// thread-safe; the caller decides on which thread they run.
namespace CipherEngine {

inline constexpr qsizetype keyLength = 32;
inline constexpr qsizetype nonceLength = 12;
inline constexpr qsizetype tagLength = 16;

// SHA-256 as 64 lower-case hexadecimal digits.
QString generateHash(QByteArrayView bytes);

// Opens a version-1 sealed body: nonce (12) | tag (16) | ciphertext, empty AAD.
QByteArray decrypt(QByteArrayView sealedBody, QByteArrayView key);

// Opens one AES-256-GCM chunk; the tag is verified before any plaintext is returned.
QByteArray openChunk(QByteArrayView aad, QByteArrayView ciphertext, QByteArrayView key,
                     QByteArrayView tag, QByteArrayView nonce);

// As above, writing the plaintext into `plaintext`, which must hold at least
// ciphertext.size() bytes (it may be reused from chunk to chunk). On failure the
// bytes written so far are wiped before CryptoError is raised.
void openChunk(QByteArrayView aad, QByteArrayView ciphertext, QByteArrayView key,
               QByteArrayView tag, QByteArrayView nonce, std::span<char> plaintext);

} // namespace CipherEngine
} // namespace qvn
