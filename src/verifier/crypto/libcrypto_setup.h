#pragma once

namespace qvn {

// Sets up libcrypto once per process, before anything else here uses it: one
// instance is made when this library is loaded.
//
// libcrypto is told not to tear itself down from an exit handler. A worker
// thread that ends after that handler has run would keep its libcrypto thread
// state for good, because the handler deletes the thread-local key whose
// destructor frees it. Without the handler every thread frees its own state
// when it ends, and what the process still holds at exit goes with it.
class LibcryptoSetup {
public:
    LibcryptoSetup();
};

} // namespace qvn
