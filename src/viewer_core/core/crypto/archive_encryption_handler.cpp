/*
 * Implements the default handler by passing the sealed body and key straight to AesGcm::openBody.
 */
#include "core/crypto/archive_encryption_handler.h"

#include "core/crypto/aes_gcm.h"

namespace qvn {

QByteArray DefaultArchiveEncryptionHandler::decrypt(QByteArrayView sealedBody,
                                                    QByteArrayView key) const {
    // openBody takes the key first and the body second, the reverse of decrypt's parameters.
    return AesGcm::openBody(key, sealedBody);
}

} // namespace qvn
