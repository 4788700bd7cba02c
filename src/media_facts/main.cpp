// qvn-media-facts: prints what the media file open on descriptor 3 says about
// itself, as one JSON object on standard output (see fact_list.h). The viewer
// and qvnproof run it with the verified media on that descriptor, with
// limits on its address space and processor time, and kill it when it takes
// too long; it takes no arguments and opens nothing else by name.

#include "media_facts/media_scan.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/prctl.h>

namespace {

constexpr int mediaDescriptor = 3;

} // namespace

int main(int argc, char **) {
    if (argc != 1) {
        std::fputs("usage: qvn-media-facts 3<MEDIA\n", stderr);
        return 64;
    }
    // The decrypted media passes through this process: no core dump of it,
    // and no other process of the user may read its memory.
    ::prctl(PR_SET_DUMPABLE, 0);
    if (::fcntl(mediaDescriptor, F_GETFD) < 0) {
        std::fputs("qvn-media-facts: no file open on descriptor 3\n", stderr);
        return 66;
    }
    const QByteArray json = qvn::media_facts::scanMediaFile(QStringLiteral("/proc/self/fd/3"));
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 74;
}
