/*
 * Wraps an anonymous memfd descriptor: write appends to it and clear truncates it. It counts its
 * own size rather than asking the kernel.
 */
#include "verifier/domain/export/memory_file.h"

#include "verifier/base/errors.h"

#include <cerrno>

#include <sys/mman.h>
#include <unistd.h>

namespace qvn {

namespace {

[[noreturn]] void fail(const QString &action, int error) {
    throw FileSystemError(
        QString(),
        QStringLiteral("Cannot %1 a file in memory: %2").arg(action, qt_error_string(error)));
}

} // namespace

// MFD_CLOEXEC keeps the descriptor from programs that this process starts with exec.
MemoryFile::MemoryFile() : m_fd(::memfd_create("qvn-verified-media", MFD_CLOEXEC)) {
    if (m_fd < 0)
        fail(QStringLiteral("create"), errno);
}

MemoryFile::~MemoryFile() {
    ::close(m_fd);
}

void MemoryFile::write(QByteArrayView bytes) {
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that stores nothing is reported as no space, so the loop cannot spin forever.
        if (written <= 0)
            fail(QStringLiteral("write"), written < 0 ? errno : ENOSPC);
        data += written;
        left -= written;
        m_size += written;
    }
}

void MemoryFile::clear() noexcept {
    // Rewinding is needed because writes continue at the descriptor's offset; m_size is reset only
    // when both steps succeed.
    if (::ftruncate(m_fd, 0) == 0 && ::lseek(m_fd, 0, SEEK_SET) == 0)
        m_size = 0;
}

QString MemoryFile::path() const {
    return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

} // namespace qvn
