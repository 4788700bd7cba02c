/*
 * Streams AES-256-GCM decryption through one OpenSSL context held in State. The constructor checks
 * lengths and sets key and nonce, update decrypts pieces in order, and verify checks the tag once
 * and ends the message. Any update after verify throws.
 */
#include "verifier/crypto/aes_gcm_stream.h"

#include "verifier/crypto/aes_gcm.h"

#include <openssl/evp.h>

namespace qvn {
namespace {

// OpenSSL counts lengths in int; longer inputs are fed in steps of this size.
constexpr qsizetype maxStep = qsizetype(1) << 30;

const unsigned char *bytesOf(const void *data) {
    return static_cast<const unsigned char *>(data);
}

} // namespace

struct AesGcmDecryptor::State {
    // Created together with the State; a null result is caught in the constructor. If the
    // constructor throws, the already-built State is destroyed and its context freed.
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    bool finished = false;

    ~State() { EVP_CIPHER_CTX_free(ctx); }
};

AesGcmDecryptor::AesGcmDecryptor(QByteArrayView key, QByteArrayView nonce)
    : m_state(std::make_unique<State>()) {
    if (key.size() != AesGcm::keyLength)
        throw CryptoError("AES-256-GCM key must be 32 bytes");
    if (nonce.size() != AesGcm::nonceLength)
        throw CryptoError("AES-GCM nonce must be 12 bytes");
    if (!m_state->ctx ||
        EVP_DecryptInit_ex2(m_state->ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(m_state->ctx, EVP_CTRL_GCM_SET_IVLEN, int(AesGcm::nonceLength),
                            nullptr) != 1 ||
        EVP_DecryptInit_ex2(m_state->ctx, nullptr, bytesOf(key.data()), bytesOf(nonce.data()),
                            nullptr) != 1)
        throw CryptoError("AES-GCM initialisation failed");
}

AesGcmDecryptor::~AesGcmDecryptor() = default;

void AesGcmDecryptor::update(const char *in, char *out, qsizetype size) {
    if (m_state->finished)
        throw CryptoError("AES-GCM message already ended");
    for (qsizetype done = 0; done < size;) {
        const int step = int(qMin(size - done, maxStep));
        int written = 0;
        // The output must match the input byte for byte; a shorter write fails just like a
        // rejected update.
        if (EVP_DecryptUpdate(m_state->ctx, reinterpret_cast<unsigned char *>(out + done), &written,
                              bytesOf(in + done), step) != 1 ||
            written != step)
            throw CryptoError("AES-GCM decryption failed");
        done += step;
    }
}

bool AesGcmDecryptor::verify(QByteArrayView tag) {
    // A tag of the wrong length is refused without ending the message, so a correct tag can still
    // be checked afterwards.
    if (m_state->finished || tag.size() != AesGcm::tagLength)
        return false;
    // Set before the check, so a wrong tag also ends the message and a second verify returns
    // false.
    m_state->finished = true;
    // Receives the final output, which for GCM must be empty.
    unsigned char rest[16];
    int written = 0;
    return EVP_CIPHER_CTX_ctrl(m_state->ctx, EVP_CTRL_GCM_SET_TAG, int(AesGcm::tagLength),
                               const_cast<char *>(tag.data())) == 1 &&
           EVP_DecryptFinal_ex(m_state->ctx, rest, &written) == 1 && written == 0;
}

} // namespace qvn
