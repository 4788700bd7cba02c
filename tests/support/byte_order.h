#pragma once

#include <QByteArray>
#include <QtEndian>

// Writers of fixed-size numbers, for tests that build media files by hand:
// `be` in the big-endian order of JPEG, PNG and ISO boxes, `le` in the
// little-endian order of RIFF.
namespace qvn::test::be {

inline void putU8(QByteArray &out, quint8 value) {
    out.append(char(value));
}

inline void putU16(QByteArray &out, quint16 value) {
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

inline void putU32(QByteArray &out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace qvn::test::be

namespace qvn::test::le {

inline void putU16(QByteArray &out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline void putU32(QByteArray &out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace qvn::test::le
