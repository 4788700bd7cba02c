/*
 * Derives a 32-byte key with PBKDF2-HMAC-SHA256 step by step on OpenSSL's MAC API, so the work can
 * be cancelled. derivePbkdf2Key keys one HMAC context with the UTF-8 password, and firstBlock
 * computes U1 from the salt and block index 1. iterate then re-MACs U and XORs it into T, in
 * batches checked against the UnlockControl. T is written straight into the SecretKey, and Wiper
 * clears the password copy and U on every exit path.
 */
#include "verifier/crypto/pbkdf2.h"

#include "verifier/base/unlock_control.h"
#include "verifier/crypto/crypto_error.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <memory>

namespace qvn {
namespace {

// Iterations between two cancellation checks: a few milliseconds of work.
constexpr qint64 iterationsPerBlock = 16384;
constexpr size_t blockLength = 32;

struct MacCtxFree {
    void operator()(EVP_MAC_CTX *ctx) const { EVP_MAC_CTX_free(ctx); }
};
using MacCtx = std::unique_ptr<EVP_MAC_CTX, MacCtxFree>;

// Wipes a byte buffer when it goes out of scope.
struct Wiper {
    void *data;
    size_t size;
    ~Wiper() { OPENSSL_cleanse(data, size); }
};

EVP_MAC *hmacAlgorithm() {
    // The fetch runs once per process. If it fails, the null stays cached and every later call
    // throws.
    static EVP_MAC *const mac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
    if (!mac)
        throw CryptoError("HMAC is not available");
    return mac;
}

// An HMAC-SHA256 context keyed with the password. Re-initialising it without a
// key restores the keyed state cheaply, as OpenSSL's own PBKDF2 loop does.
MacCtx keyedHmac(QByteArrayView password) {
    static const unsigned char emptyKey = 0;
    MacCtx ctx(EVP_MAC_CTX_new(hmacAlgorithm()));
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    const auto *key =
        password.isEmpty() ? &emptyKey : reinterpret_cast<const unsigned char *>(password.data());
    if (!ctx || EVP_MAC_init(ctx.get(), key, size_t(password.size()), params) != 1)
        throw CryptoError("HMAC initialisation failed");
    return ctx;
}

void firstBlock(EVP_MAC_CTX *ctx, QByteArrayView salt, unsigned char *u) {
    // Only block index 1 is ever computed, because the output is exactly one 32-byte SHA-256
    // block.
    static const unsigned char blockIndex[4] = {0, 0, 0, 1};
    size_t length = 0;
    if (EVP_MAC_update(ctx, reinterpret_cast<const unsigned char *>(salt.data()),
                       size_t(salt.size())) != 1 ||
        EVP_MAC_update(ctx, blockIndex, sizeof blockIndex) != 1 ||
        EVP_MAC_final(ctx, u, &length, blockLength) != 1 || length != blockLength)
        throw CryptoError("HMAC failed");
}

// U <- HMAC(password, U); T <- T xor U, `count` times.
void iterate(EVP_MAC_CTX *ctx, qint64 count, unsigned char *u, unsigned char *t) {
    for (qint64 i = 0; i < count; ++i) {
        size_t length = 0;
        if (EVP_MAC_init(ctx, nullptr, 0, nullptr) != 1 ||
            EVP_MAC_update(ctx, u, blockLength) != 1 ||
            EVP_MAC_final(ctx, u, &length, blockLength) != 1 || length != blockLength)
            throw CryptoError("HMAC failed");
        for (size_t k = 0; k < blockLength; ++k)
            t[k] ^= u[k];
    }
}

} // namespace

SecretKey derivePbkdf2Key(qint64 iterations, const QString &password, QByteArrayView salt,
                          const UnlockControl *control) {
    QByteArray utf8 = password.toUtf8();
    // Set up before the first call that can throw, so the UTF-8 copy is wiped even when
    // cancellation or HMAC setup fails.
    Wiper utf8Wiper{utf8.data(), size_t(utf8.size())};
    throwIfCancelled(control);
    MacCtx ctx = keyedHmac(utf8);

    SecretKey key;
    unsigned char *t = key.data();
    unsigned char u[blockLength];
    Wiper uWiper{u, sizeof u};
    firstBlock(ctx.get(), salt, u);
    std::copy(u, u + blockLength, t);
    // U1 already counts as one iteration, so remaining starts at iterations - 1. With 40000
    // iterations that is 39999, run as batches of 16384, 16384 and 7231.
    for (qint64 remaining = qMax<qint64>(iterations, 1) - 1; remaining > 0;) {
        throwIfCancelled(control);
        const qint64 step = qMin(remaining, iterationsPerBlock);
        iterate(ctx.get(), step, u, t);
        remaining -= step;
    }
    return key;
}

} // namespace qvn
