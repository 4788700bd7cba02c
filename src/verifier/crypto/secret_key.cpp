/*
 * Builds SecretKey values from exactly 32 bytes and clears their storage with OPENSSL_cleanse,
 * which the destructor and both move operations call.
 */
#include "verifier/crypto/secret_key.h"

#include "verifier/crypto/crypto_error.h"

#include <openssl/crypto.h>

#include <cstring>

namespace qvn {

SecretKey SecretKey::fromBytes(QByteArrayView bytes) {
    if (bytes.size() != length)
        throw CryptoError("A key must be 32 bytes long");
    SecretKey key;
    std::memcpy(key.m_bytes.data(), bytes.data(), length);
    return key;
}

void SecretKey::wipe() noexcept {
    OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
}

} // namespace qvn
