#pragma once

#include <stdexcept>

namespace qvn {

// A misuse or failure of the cryptographic facility: a key, nonce or tag of
// the wrong length, a buffer too small, OpenSSL unable to work. Carries no
// user message.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sealed data did not authenticate: a wrong key, altered bytes, or sealed data
// too short to hold its nonce and tag. No plaintext was released.
class AuthenticationError final : public CryptoError {
public:
    using CryptoError::CryptoError;
};

} // namespace qvn
