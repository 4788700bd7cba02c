#pragma once

#include "verifier/crypto/sha256.h"

#include <QByteArrayView>
#include <QString>

namespace qvn {

// SHA-256 over media plaintext fed in chunk order. With nothing fed, the digest
// is that of empty input.
class RollingSha256 {
public:
    void add(QByteArrayView chunk) { m_hash.update(chunk); }
    // The digest as 64 lower-case hexadecimal digits. The hash cannot be fed afterwards.
    QString close() { return m_hash.finishHex(); }

private:
    Sha256 m_hash;
};

} // namespace qvn
