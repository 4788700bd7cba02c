#pragma once

namespace qvn {

// Frees the calling thread's libcrypto state (its error queue and the like).
// libcrypto frees it itself when a thread ends, but a pool thread that ends
// after libcrypto's exit handler has run keeps it for good; tasks on shared
// threads therefore release it when they finish. Using libcrypto afterwards on
// the same thread is fine: the state is made again.
class CryptoThreadStateRelease {
public:
    CryptoThreadStateRelease() = default;
    ~CryptoThreadStateRelease();
    CryptoThreadStateRelease(const CryptoThreadStateRelease &) = delete;
    CryptoThreadStateRelease &operator=(const CryptoThreadStateRelease &) = delete;
};

} // namespace qvn
