#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace qvn {

// Incremental SHA-256 on OpenSSL. Not thread-safe per instance; cheap to create.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256 &&) noexcept;
    Sha256 &operator=(Sha256 &&) noexcept;
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void update(QByteArrayView bytes);
    QByteArray finish(); // 32 bytes; the hasher cannot be updated afterwards
    QString finishHex(); // 64 lower-case hexadecimal digits

    static QByteArray digest(QByteArrayView bytes);
    static QString hexDigest(QByteArrayView bytes);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace qvn
