#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qvn {

// A run of bytes cut from a larger buffer without copying. The slice shares the
// buffer (QByteArray is implicitly shared), so it keeps the bytes alive.
class ByteSlice {
public:
    ByteSlice() = default;
    explicit ByteSlice(QByteArray whole)
        : m_owner(std::move(whole)), m_offset(0), m_size(m_owner.size()) {}
    ByteSlice(QByteArray owner, qsizetype offset, qsizetype size)
        : m_owner(std::move(owner)), m_offset(offset), m_size(size) {
        Q_ASSERT(offset >= 0 && size >= 0 && offset + size <= m_owner.size());
    }

    QByteArrayView view() const noexcept {
        return QByteArrayView(m_owner.constData() + m_offset, m_size);
    }
    const char *data() const noexcept { return m_owner.constData() + m_offset; }
    qsizetype size() const noexcept { return m_size; }
    bool isEmpty() const noexcept { return m_size == 0; }
    // The slice's bytes as their own array (a copy, unless the slice is the whole buffer).
    QByteArray toByteArray() const {
        return m_offset == 0 && m_size == m_owner.size() ? m_owner : QByteArray(data(), m_size);
    }
    // A further slice of this one, still sharing the same buffer.
    ByteSlice mid(qsizetype offset, qsizetype size) const {
        return ByteSlice(m_owner, m_offset + offset, size);
    }
    ByteSlice mid(qsizetype offset) const { return mid(offset, m_size - offset); }
    // The buffer this slice refers to (for tests that check nothing was copied).
    const QByteArray &owner() const noexcept { return m_owner; }

private:
    QByteArray m_owner;
    qsizetype m_offset = 0;
    qsizetype m_size = 0;
};

} // namespace qvn
