#pragma once

#include <QString>

#include <optional>

namespace qvn {

// Addresses on Ethereum-style chains ("0x" and 20 bytes as 40 hexadecimal
// digits) in their EIP-55 mixed-case form: a letter is upper case when the
// matching nibble of the Keccak-256 of the lower-case digits is 8 or more.
// Pure and thread-safe.

// The checksummed form of `address` (trimmed; "0x" or "0X" in front is
// optional, digits in any case), always with "0x"; none when it is not 40
// hexadecimal digits. Upper and lower case that disagree with the checksum
// are not judged: the result is the canonical form either way.
std::optional<QString> eip55Address(const QString &address);

} // namespace qvn
