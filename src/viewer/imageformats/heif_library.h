#pragma once

namespace qvn {

// libheif asks every user to call heif_init() before anything else and not to
// mix initialised and uninitialised use. The image handler and the test
// fixtures call use() first; the library is initialised once per process and
// released when the process ends.
class HeifLibrary {
public:
    static void use();
};

} // namespace qvn
