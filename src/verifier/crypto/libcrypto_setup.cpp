#include "verifier/crypto/libcrypto_setup.h"

#include <openssl/crypto.h>

namespace qvn {

namespace {

const LibcryptoSetup setupAtLoad;

} // namespace

LibcryptoSetup::LibcryptoSetup() {
    // Failing here means libcrypto cannot work at all; its first real use
    // reports that as that operation's own failure.
    (void)OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

} // namespace qvn
