/*
 * Wraps OpenSSL's EVP digest API for SHA-256. A Sha256 owns a State holding one digest context;
 * update feeds it until finish or finishHex ends it. The static digest and hexDigest hash a whole
 * buffer at once. A moved-from Sha256 has no State, so update and finish on it raise the same
 * CryptoError as on a finished one.
 */
#include "verifier/crypto/sha256.h"

#include "verifier/crypto/crypto_error.h"

#include <openssl/evp.h>

namespace qvn {

struct Sha256::State {
    EVP_MD_CTX *ctx = nullptr;
    bool finished = false;

    State() : ctx(EVP_MD_CTX_new()) {
        if (!ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1) {
            // The context is freed by hand because a constructor that throws does not run ~State.
            EVP_MD_CTX_free(ctx);
            throw CryptoError("SHA-256 initialisation failed");
        }
    }
    ~State() { EVP_MD_CTX_free(ctx); }
    State(const State &) = delete;
    State &operator=(const State &) = delete;
};

Sha256::Sha256() : m_state(std::make_unique<State>()) {}
Sha256::~Sha256() = default;
Sha256::Sha256(Sha256 &&) noexcept = default;
Sha256 &Sha256::operator=(Sha256 &&) noexcept = default;

void Sha256::update(QByteArrayView bytes) {
    if (!m_state || m_state->finished)
        throw CryptoError("SHA-256 hasher already finished");
    // Empty input changes no hash, so OpenSSL is not called for it.
    if (bytes.isEmpty())
        return;
    if (EVP_DigestUpdate(m_state->ctx, bytes.data(), static_cast<size_t>(bytes.size())) != 1)
        throw CryptoError("SHA-256 update failed");
}

QByteArray Sha256::finish() {
    if (!m_state || m_state->finished)
        throw CryptoError("SHA-256 hasher already finished");
    QByteArray out(32, Qt::Uninitialized);
    unsigned int length = 0;
    // Set before finalising, so a failed finalisation also leaves the hasher refusing every later
    // call.
    m_state->finished = true;
    if (EVP_DigestFinal_ex(m_state->ctx, reinterpret_cast<unsigned char *>(out.data()), &length) !=
            1 ||
        length != 32)
        throw CryptoError("SHA-256 finalisation failed");
    return out;
}

QString Sha256::finishHex() {
    return QString::fromLatin1(finish().toHex());
}

QByteArray Sha256::digest(QByteArrayView bytes) {
    QByteArray out(32, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), static_cast<size_t>(bytes.size()),
                   reinterpret_cast<unsigned char *>(out.data()), &length, EVP_sha256(),
                   nullptr) != 1 ||
        length != 32)
        throw CryptoError("SHA-256 failed");
    return out;
}

QString Sha256::hexDigest(QByteArrayView bytes) {
    return QString::fromLatin1(digest(bytes).toHex());
}

} // namespace qvn
