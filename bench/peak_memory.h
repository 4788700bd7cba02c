#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>

namespace qvn::bench {

// The peak resident memory of this process while a piece of work runs, above
// the resident memory when the measurement began. Uses the kernel's high-water
// mark (reset through /proc/self/clear_refs) where it can be reset, otherwise a
// sampler thread that reads VmRSS every millisecond.
class PeakMemory {
public:
    PeakMemory();
    ~PeakMemory();
    PeakMemory(const PeakMemory &) = delete;
    PeakMemory &operator=(const PeakMemory &) = delete;

    // Bytes above the starting point; ends the measurement.
    qint64 stop();

    // Resident memory now, in bytes (VmRSS), or -1 when it cannot be read.
    static qint64 residentBytes();

private:
    static qint64 statusField(const char *name);
    static bool resetHighWaterMark();

    qint64 m_start = 0;
    bool m_highWaterMark = false;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sampledPeak{0};
    std::thread m_sampler;
};

} // namespace qvn::bench
