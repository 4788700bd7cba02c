// Preloaded into a program under test (LD_PRELOAD): its reads of one file block
// for good once they reach a given offset, as a read of a stalled network
// mount or of /proc/kmsg does, and a signal does not end them. Set
//   QVN_BLOCK_READS_OF      the file's absolute path, as /proc/self/fd shows it
//   QVN_BLOCK_READS_AFTER   the offset from which reads block (0 when unset)
//   QVN_BLOCK_READS_MARKER  a file created when the first read blocks
// Reads of every other descriptor go on as usual.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using ReadFunction = ssize_t (*)(int, void *, size_t);

bool blocks(int fd) {
    const char *path = std::getenv("QVN_BLOCK_READS_OF");
    if (!path || !*path)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const int saved = errno;
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    const off_t offset = length > 0 ? ::lseek(fd, 0, SEEK_CUR) : -1;
    errno = saved;
    if (length <= 0)
        return false;
    target[length] = '\0';
    const char *after = std::getenv("QVN_BLOCK_READS_AFTER");
    return std::strcmp(target, path) == 0 && offset >= (after ? std::atoll(after) : 0);
}

[[noreturn]] void blockForGood() {
    if (const char *marker = std::getenv("QVN_BLOCK_READS_MARKER")) {
        const int fd = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    for (;;)
        ::pause(); // a signal handler runs, and the read goes on waiting
}

} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t count) {
    static const auto real = reinterpret_cast<ReadFunction>(::dlsym(RTLD_NEXT, "read"));
    if (blocks(fd))
        blockForGood();
    return real(fd, buffer, count);
}
