#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qvn {

// Opens a version-1 sealed body (nonce | tag | ciphertext) with a 32-byte key.
// Any failure (wrong key, altered bytes, a body too short) raises an exception.
class ArchiveEncryptionHandler {
public:
    virtual ~ArchiveEncryptionHandler() = default;
    virtual QByteArray decrypt(QByteArrayView sealedBody, QByteArrayView key) const = 0;
};

// The opening with AesGcm::openBody (AES-256-GCM, empty authenticated data);
// failures are AuthenticationError.
class DefaultArchiveEncryptionHandler final : public ArchiveEncryptionHandler {
public:
    QByteArray decrypt(QByteArrayView sealedBody, QByteArrayView key) const override;
};

} // namespace qvn
