// What qvn-media-facts makes of any file, as the program does it: the file
// open under a name /proc/self/fd/N, its type from its bytes, then exiv2 for a
// picture, then its answer. Whatever the file, the answer must be one that the
// viewer's strict reader takes. GStreamer's discoverer, which reads video and
// audio, is left out: it takes about a second a file, and its demuxers are
// fuzzed where they are made; the reader's process limits bound it.

#include "fuzz_support.h"
#include "media_facts/media_scan.h"
#include "verifier/facts/media_facts.h"

#include <sys/mman.h>
#include <unistd.h>

QVN_FUZZ_TARGET(media_facts) {
    const int fd = ::memfd_create("fuzz-media", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    for (size_t done = 0; done < size;) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written <= 0)
            break;
        done += size_t(written);
    }
    const QByteArray answer = qvn::media_facts::scanMediaFile(
        QStringLiteral("/proc/self/fd/%1").arg(fd), qvn::media_facts::Readers::picturesOnly);
    ::close(fd);
    try {
        qvn::MediaFacts::fromReaderAnswer(answer);
    } catch (const qvn::PackageError &) {
        qvn::fuzz::violated("the viewer refuses the reader's answer");
    }
    return 0;
}
