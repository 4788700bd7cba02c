/*
 * Opens AES-256-GCM sealed chunks in one pass with OpenSSL, and releases plaintext only after the
 * tag checks out. Both open overloads and openBody end in openInto. openInto checks the lengths,
 * decrypts straight into the caller's buffer through verifyAndDecrypt, and wipes that buffer on
 * any failure. The cipher object is fetched once and shared. Each opening builds its own context,
 * which CipherCtx frees when it leaves scope.
 */
#include "verifier/crypto/aes_gcm.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

namespace qvn {
namespace {

// OpenSSL counts lengths in int; longer inputs are fed in steps of this size.
constexpr qsizetype maxStep = qsizetype(1) << 30;

const EVP_CIPHER *aes256Gcm() {
    // Fetched once, on the first call. If the fetch returns null, the static stays null and every
    // later call throws.
    static EVP_CIPHER *const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    if (!cipher)
        throw CryptoError("AES-256-GCM is not available");
    return cipher;
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const unsigned char *bytesOf(QByteArrayView view) {
    return reinterpret_cast<const unsigned char *>(view.data());
}

void checkLengths(QByteArrayView key, QByteArrayView tag, QByteArrayView nonce) {
    if (key.size() != AesGcm::keyLength)
        throw CryptoError("AES-256-GCM key must be 32 bytes");
    if (nonce.size() != AesGcm::nonceLength)
        throw CryptoError("AES-GCM nonce must be 12 bytes");
    if (tag.size() != AesGcm::tagLength)
        throw CryptoError("AES-GCM tag must be 16 bytes");
}

CipherCtx startDecryption(QByteArrayView key, QByteArrayView nonce) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    // The cipher is set first, then the nonce length, and only then the key and nonce, because
    // OpenSSL takes the nonce length before the nonce itself.
    if (!ctx || EVP_DecryptInit_ex2(ctx.get(), aes256Gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(AesGcm::nonceLength), nullptr) !=
            1 ||
        EVP_DecryptInit_ex2(ctx.get(), nullptr, bytesOf(key), bytesOf(nonce), nullptr) != 1)
        throw CryptoError("AES-GCM initialisation failed");
    return ctx;
}

// Feeds `input` in int-sized steps; `out` null means authenticated data.
bool feed(EVP_CIPHER_CTX *ctx, QByteArrayView input, unsigned char *out) {
    // An empty input runs no step and succeeds; this is how empty authenticated data or an empty
    // ciphertext passes.
    for (qsizetype done = 0; done < input.size();) {
        const int step = int(qMin(input.size() - done, maxStep));
        int written = 0;
        if (EVP_DecryptUpdate(ctx, out ? out + done : nullptr, &written, bytesOf(input) + done,
                              step) != 1)
            return false;
        // GCM yields exactly as many bytes as it takes, so any other count fails. For
        // authenticated data, no output is counted.
        if (out && written != step)
            return false;
        done += step;
    }
    return true;
}

bool verifyAndDecrypt(QByteArrayView aad, QByteArrayView ciphertext, QByteArrayView key,
                      QByteArrayView tag, QByteArrayView nonce, unsigned char *out) {
    CipherCtx ctx = startDecryption(key, nonce);
    if (!feed(ctx.get(), aad, nullptr) || !feed(ctx.get(), ciphertext, out))
        return false;
    // The expected tag is given after all the data and before the final call, which compares it; a
    // mismatch makes the final call fail.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(AesGcm::tagLength),
                            const_cast<char *>(tag.data())) != 1)
        return false;
    int finalLength = 0;
    // GCM holds no bytes back, so the final call must write none.
    return EVP_DecryptFinal_ex(ctx.get(), out ? out + ciphertext.size() : nullptr, &finalLength) ==
               1 &&
           finalLength == 0;
}

// Plaintext goes to `out` as it is produced; it is released to the caller only
// after the tag was verified, and wiped otherwise.
void openInto(QByteArrayView key, const AesGcm::SealedChunk &chunk, char *out) {
    checkLengths(key, chunk.tag, chunk.nonce);
    auto *plain = reinterpret_cast<unsigned char *>(out);
    // Skipped for an empty ciphertext, where nothing was written and the buffer may have no
    // storage.
    const auto wipe = [&] {
        if (!chunk.ciphertext.isEmpty())
            OPENSSL_cleanse(plain, size_t(chunk.ciphertext.size()));
    };
    bool ok = false;
    try {
        ok = verifyAndDecrypt(chunk.aad, chunk.ciphertext, key, chunk.tag, chunk.nonce, plain);
    } catch (...) {
        wipe();
        throw;
    }
    if (!ok) {
        wipe();
        throw AuthenticationError("AES-GCM authentication failed");
    }
}

} // namespace

QByteArray AesGcm::open(QByteArrayView key, const SealedChunk &chunk) {
    // Sized exactly to the ciphertext and left uninitialised, because openInto either fills all of
    // it or wipes it.
    QByteArray plaintext(chunk.ciphertext.size(), Qt::Uninitialized);
    openInto(key, chunk, plaintext.data());
    return plaintext;
}

void AesGcm::open(QByteArrayView key, const SealedChunk &chunk, std::span<char> plaintext) {
    // A larger buffer is accepted; only its first ciphertext-sized bytes are written or wiped.
    if (qsizetype(plaintext.size()) < chunk.ciphertext.size())
        throw CryptoError("Plaintext buffer is too small");
    openInto(key, chunk, plaintext.data());
}

QByteArray AesGcm::openBody(QByteArrayView key, QByteArrayView sealedBody) {
    // A body under 28 bytes raises AuthenticationError, like a wrong key. Exactly 28 bytes gives
    // an empty ciphertext, which is still checked against its tag.
    if (sealedBody.size() < nonceLength + tagLength)
        throw AuthenticationError("Sealed body is too short to open");
    // For a 100-byte body: the nonce is bytes 0–11, the tag bytes 12–27, and the remaining 72
    // bytes are ciphertext.
    return open(key, {.nonce = sealedBody.first(nonceLength),
                      .aad = {},
                      .ciphertext = sealedBody.sliced(nonceLength + tagLength),
                      .tag = sealedBody.sliced(nonceLength, tagLength)});
}

} // namespace qvn
