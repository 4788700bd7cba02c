#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace qvn {

class AesGcmDecryptor;

// Opens a version-1 sealed body (nonce | tag | ciphertext) with a 32-byte key.
// Any failure (wrong key, altered bytes, a body too short) raises an exception.
class ArchiveEncryptionHandler {
public:
    virtual ~ArchiveEncryptionHandler() = default;
    virtual QByteArray decrypt(QByteArrayView sealedBody, QByteArrayView key) const = 0;
    // A decryptor that opens a body piece by piece, given the key and the body's
    // nonce, so that a large body need not be held; null for a handler that opens
    // whole bodies only, which then get `decrypt`.
    virtual std::unique_ptr<AesGcmDecryptor> streamingDecryptor(QByteArrayView key,
                                                                QByteArrayView nonce) const;
};

// The opening with AesGcm::openBody (AES-256-GCM, empty authenticated data);
// failures are AuthenticationError.
class DefaultArchiveEncryptionHandler final : public ArchiveEncryptionHandler {
public:
    QByteArray decrypt(QByteArrayView sealedBody, QByteArrayView key) const override;
    // The same opening piece by piece (AesGcmDecryptor); CryptoError for a key
    // or nonce of the wrong length.
    std::unique_ptr<AesGcmDecryptor> streamingDecryptor(QByteArrayView key,
                                                        QByteArrayView nonce) const override;
};

} // namespace qvn
