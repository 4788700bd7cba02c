#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qvn::test {

struct GcmSealed {
    QByteArray ciphertext;
    QByteArray tag; // 16 bytes
};

// AES-256-GCM encryption with a 12-byte nonce, for building fixtures. Fails the
// test process when OpenSSL refuses the inputs.
GcmSealed sealAesGcm(QByteArrayView key, QByteArrayView nonce, QByteArrayView aad,
                     QByteArrayView plaintext);

// A version-1 sealed body: nonce (12) | tag (16) | ciphertext, empty AAD.
QByteArray sealV1Body(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext);

} // namespace qvn::test
