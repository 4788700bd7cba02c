#include "core/crypto/archive_encryption_handler.h"

#include "core/crypto/cipher_engine_io.h"

namespace qvn {

QByteArray DefaultArchiveEncryptionHandler::decrypt(QByteArrayView sealedBody,
                                                    QByteArrayView key) const {
    return CipherEngine::decrypt(sealedBody, key);
}

} // namespace qvn
