/*
 * Encrypts test fixtures with OpenSSL's AES-256-GCM, and prints the failed step to stderr and
 * aborts instead of returning an error. sealAesGcm runs one cipher context through setup,
 * associated data, plaintext and finalisation, then returns the ciphertext and its 16-byte tag.
 * sealV1Body calls it with no associated data and concatenates nonce, tag and ciphertext.
 */
#include "support/aes_gcm_sealer.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace qvn::test {
namespace {

[[noreturn]] void die(const char *what) {
    std::fprintf(stderr, "AES-GCM sealing failed: %s\n", what);
    std::abort();
}

const unsigned char *bytesOf(QByteArrayView view) {
    return reinterpret_cast<const unsigned char *>(view.data());
}

} // namespace

GcmSealed sealAesGcm(QByteArrayView key, QByteArrayView nonce, QByteArrayView aad,
                     QByteArrayView plaintext) {
    if (key.size() != 32 || nonce.size() != 12)
        die("key must be 32 bytes and nonce 12");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    // GCM adds no padding, so the ciphertext is exactly as long as the plaintext, and both buffers
    // are sized before they are filled in place.
    GcmSealed sealed{QByteArray(plaintext.size(), Qt::Uninitialized),
                     QByteArray(16, Qt::Uninitialized)};
    int length = 0;
    // The cipher is chosen without key or IV, then the IV length is set, and only then are the key
    // and nonce supplied, so the nonce is read at the length just set.
    if (!ctx || EVP_EncryptInit_ex2(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) != 1 ||
        EVP_EncryptInit_ex2(ctx.get(), nullptr, bytesOf(key), bytesOf(nonce), nullptr) != 1)
        die("initialisation");
    // Associated data is passed with a null output buffer: it is authenticated but yields no
    // ciphertext. An empty input skips its update call.
    if (!aad.isEmpty() &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytesOf(aad), int(aad.size())) != 1)
        die("authenticated data");
    if (!plaintext.isEmpty() &&
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(sealed.ciphertext.data()),
                          &length, bytesOf(plaintext), int(plaintext.size())) != 1)
        die("encryption");
    if (EVP_EncryptFinal_ex(ctx.get(),
                            reinterpret_cast<unsigned char *>(sealed.ciphertext.data()) +
                                plaintext.size(),
                            &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, sealed.tag.data()) != 1)
        die("finalisation");
    return sealed;
}

QByteArray sealV1Body(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext) {
    const GcmSealed sealed = sealAesGcm(key, nonce, {}, plaintext);
    // A 5-byte plaintext gives a 33-byte body: nonce at bytes 0 to 11, tag at 12 to 27, ciphertext
    // at 28 to 32.
    return nonce.toByteArray() + sealed.tag + sealed.ciphertext;
}

} // namespace qvn::test
