#pragma once

#include "domain/export/rolling_sha256.h"

#include <QByteArrayView>
#include <QString>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace qvn {

// The hashing half of the version-2 unlock: a thread of its own feeds media
// chunks to a RollingSha256, in the order they are handed over, while the caller
// opens and writes the next chunk. It holds at most one chunk, so at most two
// are in flight. The thread starts with the first chunk; destroying the stage
// waits for it to end.
class ProofV2HashStage {
public:
    ProofV2HashStage() = default;
    ~ProofV2HashStage();
    ProofV2HashStage(const ProofV2HashStage &) = delete;
    ProofV2HashStage &operator=(const ProofV2HashStage &) = delete;

    // Waits until the previous chunk is hashed, then hands this one over. The
    // bytes must stay untouched until the next `feed` or `finish` returns.
    void feed(QByteArrayView chunk);
    // Waits for the last chunk and returns the digest as 64 lower-case
    // hexadecimal digits (that of empty input when nothing was fed).
    QString finish();

private:
    void _run();
    void _stop();
    void _awaitIdle(std::unique_lock<std::mutex> &lock);

    RollingSha256 m_hash;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QByteArrayView m_pending;
    bool m_hasPending = false;
    bool m_stopping = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

} // namespace qvn
