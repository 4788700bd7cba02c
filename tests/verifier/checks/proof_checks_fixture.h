#pragma once

// What the proof check tests share: the secp256k1 group order and 65-byte
// signatures with one part (r, s or the recovery byte v) replaced.

#include <QByteArray>

namespace qvn::test {

// The order n of the secp256k1 group.
inline const QByteArray kGroupOrder =
    QByteArray::fromHex("fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141");

inline QByteArray withV(QByteArray signature, int v) {
    signature[64] = char(v);
    return signature;
}

inline QByteArray withR(QByteArray signature, const QByteArray &r) {
    return signature.replace(0, 32, r);
}

inline QByteArray withS(QByteArray signature, const QByteArray &s) {
    return signature.replace(32, 32, s);
}

} // namespace qvn::test
