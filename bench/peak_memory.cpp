/*
 * Measures how far resident memory rises while a PeakMemory lives. The constructor records the
 * starting VmRSS and then picks one of two paths. The first resets the kernel's high-water mark,
 * so that stop() can read VmHWM. If the reset or that read fails, it starts a thread that polls
 * VmRSS and keeps the largest value seen. stop() ends the sampler and subtracts the start, and
 * every figure comes from /proc/self/status through statusField.
 */
#include "peak_memory.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qvn::bench {

PeakMemory::PeakMemory() {
    m_start = residentBytes();
    // Both conditions must hold: a reset that works but a VmHWM field that cannot be read would
    // make stop() report nothing, so either failure falls back to sampling.
    m_highWaterMark = resetHighWaterMark() && statusField("VmHWM:") >= 0;
    if (m_highWaterMark)
        return;
    m_sampledPeak = m_start;
    // The thread captures this, so it must be joined before the members go; the destructor's call
    // to stop() does that.
    m_sampler = std::thread([this] {
        while (!m_stop.load(std::memory_order_relaxed)) {
            const qint64 now = residentBytes();
            if (now > m_sampledPeak.load(std::memory_order_relaxed))
                m_sampledPeak.store(now, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

PeakMemory::~PeakMemory() {
    stop();
}

qint64 PeakMemory::stop() {
    m_stop = true;
    if (m_sampler.joinable())
        m_sampler.join();
    // After join the sampler's last store is visible to this thread; on the kernel path VmHWM is
    // read only now, covering everything since the reset.
    const qint64 peak = m_highWaterMark ? statusField("VmHWM:") : m_sampledPeak.load();
    // A peak of -1 (status unreadable) or one below the start gives 0, not a negative figure;
    // calling stop() twice is harmless since the thread is no longer joinable.
    return qMax<qint64>(0, peak - m_start);
}

qint64 PeakMemory::residentBytes() {
    return statusField("VmRSS:");
}

// A "kB" field of /proc/self/status, in bytes.
qint64 PeakMemory::statusField(const char *name) {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[8192];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    const char *at = std::strstr(text, name);
    long long kib = 0;
    // Only the first 8191 bytes of the status file are searched; a missing field or one with no
    // number after it gives -1.
    if (!at || std::sscanf(at + std::strlen(name), "%lld", &kib) != 1)
        return -1;
    return kib * 1024;
}

// Writing 5 to clear_refs sets the high-water mark back to the current RSS.
bool PeakMemory::resetHighWaterMark() {
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

} // namespace qvn::bench
