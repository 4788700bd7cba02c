#pragma once

#include <QByteArrayView>

#include <memory>

namespace qvn {

// AES-256-GCM decryption of one message fed piece by piece, for bodies too large
// to hold at once. The plaintext it yields is unauthenticated until `verify`
// has accepted the tag: callers keep it from anyone who would trust it until then.
class AesGcmDecryptor {
public:
    // Empty authenticated data. Raises CryptoError for a key that is not 32
    // bytes, a nonce that is not 12, or when the cipher cannot be set up.
    AesGcmDecryptor(QByteArrayView key, QByteArrayView nonce);
    ~AesGcmDecryptor();
    AesGcmDecryptor(const AesGcmDecryptor &) = delete;
    AesGcmDecryptor &operator=(const AesGcmDecryptor &) = delete;

    // Decrypts the next `size` bytes; `out` may equal `in`. Raises CryptoError.
    void update(const char *in, char *out, qsizetype size);
    // True when `tag` (16 bytes) authenticates everything fed so far. Ends the message.
    bool verify(QByteArrayView tag);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace qvn
