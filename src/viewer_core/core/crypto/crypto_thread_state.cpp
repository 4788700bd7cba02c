/*
 * Releases the calling thread's libcrypto state when a release object is destroyed.
 */
#include "core/crypto/crypto_thread_state.h"

#include <openssl/crypto.h>

namespace qvn {

CryptoThreadStateRelease::~CryptoThreadStateRelease() {
    OPENSSL_thread_stop();
}

} // namespace qvn
