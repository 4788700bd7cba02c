#pragma once

#include "verifier/crypto/secret_key.h"

#include <QByteArrayView>
#include <QString>

namespace qvn {

class UnlockControl;

// PBKDF2 with HMAC-SHA256 and a 32-byte output (one block). The password is
// encoded as UTF-8 exactly as typed; an iteration count below 1 counts as 1.
// With a control, cancellation is checked between blocks of iterations and
// raises CancelledError. Raises CryptoError when OpenSSL fails.
// Synchronous and slow: run it on a worker thread.
SecretKey derivePbkdf2Key(qint64 iterations, const QString &password, QByteArrayView salt,
                          const UnlockControl *control = nullptr);

} // namespace qvn
