#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

namespace qvn::test {

// Owner keys and signatures for tests, on libsecp256k1's signing (deterministic
// RFC 6979 nonces, low s). Test code only: keys are plain bytes.

// A 32-byte private key whose value is `n` (big-endian), e.g. privateKeyOf(1).
QByteArray privateKeyOf(quint64 n);

// The default owner key of test records, and its address.
QByteArray testOwnerKey();
QString testOwnerAddress();

// "0x" and 40 lower-case hexadecimal digits: the last 20 bytes of the Keccak-256
// of the uncompressed public key (X || Y).
QString addressOf(QByteArrayView privateKey32);

// Keccak-256 of the EIP-191 personal message over a 32-byte hash
// ("\x19Ethereum Signed Message:\n32" followed by the hash).
QByteArray personalMessageDigest(QByteArrayView hash32);

// r (32) | s (32) | v (27 or 28): the personal-message signature of `hash32`.
QByteArray signPersonalHash(QByteArrayView privateKey32, QByteArrayView hash32);

// What a signed proof record is built from; the defaults give a valid record.
struct SignedRecordFields {
    QString mediaSha256;
    qint64 mediaLength = 0;
    QString mime = QStringLiteral("application/octet-stream");
    QString capturedAt = QStringLiteral("2024-03-05T07:08:09Z");
    QByteArray privateKey = testOwnerKey();
    // Written into the manifest as is (the signer's address when empty), so that
    // tests can store it in mixed case, without "0x" or with spaces.
    QString ownerAddress;
};

// A proof record map with a real signature: `manifest` (the manifest's `toJson`
// map), `manifest_hash` (64 lower-case digits over its canonical JSON) and
// `owner_signature` ("0x" + 130 lower-case digits, v 27 or 28).
QJsonObject signedProofRecord(const SignedRecordFields &fields);
QJsonObject signedProofRecord(const QString &mediaSha256, qint64 mediaLength, const QString &mime);

} // namespace qvn::test
