/*
 * Computes a one-shot HMAC-SHA256 through OpenSSL's EVP_Q_mac, and turns a failure or a result
 * that is not 32 bytes into CryptoError.
 */
#include "verifier/crypto/hmac_sha256.h"

#include "verifier/crypto/crypto_error.h"

#include <openssl/evp.h>

namespace qvn {

QByteArray hmacSha256(QByteArrayView key, QByteArrayView message) {
    static const unsigned char emptyKey = 0;
    QByteArray out(32, Qt::Uninitialized);
    size_t length = 0;
    // An empty key passes the address of a static byte with length 0, not whatever data() gives
    // for the empty view.
    const auto *keyBytes =
        key.isEmpty() ? &emptyKey : reinterpret_cast<const unsigned char *>(key.data());
    if (!EVP_Q_mac(
            nullptr, "HMAC", nullptr, "SHA256", nullptr, keyBytes, static_cast<size_t>(key.size()),
            reinterpret_cast<const unsigned char *>(message.data()),
            static_cast<size_t>(message.size()), reinterpret_cast<unsigned char *>(out.data()),
            static_cast<size_t>(out.size()), &length) ||
        length != 32)
        throw CryptoError("HMAC-SHA256 failed");
    return out;
}

} // namespace qvn
