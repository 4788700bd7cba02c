#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qvn {

// The original Keccak-256 (rate 136 bytes, padding byte 0x01), as used for
// addresses and personal-message hashes on Ethereum-style chains. Not SHA3-256,
// which pads with 0x06. Returns 32 bytes. Pure and thread-safe.
QByteArray keccak256(QByteArrayView bytes);

} // namespace qvn
