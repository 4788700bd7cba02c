#pragma once

#include "core/crypto/sha256.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qvn {

// Receives the final digest of a RollingSha256 when it is closed and keeps it.
class DigestCapture {
public:
    void receive(const QString &hex) { m_hex = hex; }
    const std::optional<QString> &digest() const noexcept { return m_hex; }

private:
    std::optional<QString> m_hex;
};

// SHA-256 over media plaintext fed in chunk order. With nothing fed, the digest
// is that of empty input.
class RollingSha256 {
public:
    explicit RollingSha256(DigestCapture *capture = nullptr) : m_capture(capture) {}

    void add(QByteArrayView chunk) { m_hash.update(chunk); }
    // The digest as 64 lower-case hexadecimal digits; handed to the capture too.
    // The hash cannot be fed afterwards.
    QString close() {
        const QString hex = m_hash.finishHex();
        if (m_capture)
            m_capture->receive(hex);
        return hex;
    }

private:
    Sha256 m_hash;
    DigestCapture *m_capture;
};

} // namespace qvn
