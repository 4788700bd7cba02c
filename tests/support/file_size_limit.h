#pragma once

#include <sys/resource.h>

#include <csignal>

namespace qvn::test {

// A disk that fills up: while this object lives, no regular file of this
// process grows past `bytes`; a write beyond fails with EFBIG, as a write to a
// full disk fails with ENOSPC (SIGXFSZ is ignored meanwhile). Faults come from
// the kernel, so the code under test runs unchanged.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous{};
    void (*m_signal)(int);
};

} // namespace qvn::test
