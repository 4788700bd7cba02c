#pragma once

#include <QByteArrayView>

#include <array>

namespace qvn {

// A 32-byte symmetric key that wipes itself. Move-only: the moved-from key is
// wiped as well, so the key bytes live in exactly one place.
class SecretKey {
public:
    static constexpr qsizetype length = 32;

    SecretKey() noexcept { m_bytes.fill(0); }
    ~SecretKey() { wipe(); }
    SecretKey(SecretKey &&other) noexcept : m_bytes(other.m_bytes) { other.wipe(); }
    SecretKey &operator=(SecretKey &&other) noexcept {
        if (this != &other) {
            m_bytes = other.m_bytes;
            other.wipe();
        }
        return *this;
    }
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;

    // A key holding a copy of `bytes`; raises CryptoError unless there are 32 of them.
    static SecretKey fromBytes(QByteArrayView bytes);

    QByteArrayView view() const noexcept { return QByteArrayView(m_bytes.data(), length); }
    unsigned char *data() noexcept { return reinterpret_cast<unsigned char *>(m_bytes.data()); }

private:
    void wipe() noexcept;

    std::array<char, length> m_bytes;
};

} // namespace qvn
