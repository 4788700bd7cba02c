/*
 * The base handler opens whole bodies only. The default handler opens version-1 bodies either
 * whole, through AesGcm::openBody, or piece by piece, through AesGcmDecryptor.
 */
#include "verifier/crypto/archive_encryption_handler.h"

#include "verifier/crypto/aes_gcm.h"
#include "verifier/crypto/aes_gcm_stream.h"

namespace qvn {

std::unique_ptr<AesGcmDecryptor>
ArchiveEncryptionHandler::streamingDecryptor(QByteArrayView, QByteArrayView) const {
    // A null result tells callers to fall back on decrypt.
    return nullptr;
}

QByteArray DefaultArchiveEncryptionHandler::decrypt(QByteArrayView sealedBody,
                                                    QByteArrayView key) const {
    return AesGcm::openBody(key, sealedBody);
}

std::unique_ptr<AesGcmDecryptor>
DefaultArchiveEncryptionHandler::streamingDecryptor(QByteArrayView key,
                                                    QByteArrayView nonce) const {
    return std::make_unique<AesGcmDecryptor>(key, nonce);
}

} // namespace qvn
