#include "viewer/imageformats/heif_library.h"

#include <libheif/heif.h>

namespace qvn {

namespace {

struct Initialised {
    Initialised() { heif_init(nullptr); }
    ~Initialised() { heif_deinit(); }
};

} // namespace

void HeifLibrary::use() {
    // A function-local static: initialised once, safely, from any thread.
    static const Initialised initialised;
}

} // namespace qvn
