#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qvn {

// HMAC-SHA256 of `message` under `key` (any length): 32 bytes. Raises CryptoError
// when the cryptographic facility fails.
QByteArray hmacSha256(QByteArrayView key, QByteArrayView message);

} // namespace qvn
