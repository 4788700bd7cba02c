/*
 * Hashes media chunks on a worker thread that `feed` starts with the first chunk; a mutex-guarded
 * pending view and one condition variable pass chunks from caller to worker one at a time. A
 * hashing error is kept and rethrown by the next `feed` or by `finish`, which stops and joins the
 * worker first.
 */
#include "domain/export/proof_v2_hash_stage.h"

namespace qvn {

ProofV2HashStage::~ProofV2HashStage() {
    _stop();
}

void ProofV2HashStage::feed(QByteArrayView chunk) {
    std::unique_lock lock(m_mutex);
    _awaitIdle(lock);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { _run(); });
    m_pending = chunk;
    m_hasPending = true;
    m_changed.notify_all();
}

QString ProofV2HashStage::finish() {
    _stop();
    if (m_error)
        std::rethrow_exception(m_error);
    return m_hash.close();
}

void ProofV2HashStage::_awaitIdle(std::unique_lock<std::mutex> &lock) {
    m_changed.wait(lock, [this] { return !m_hasPending; });
    if (m_error)
        std::rethrow_exception(m_error);
}

void ProofV2HashStage::_stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

// The chunk stays marked pending until it is hashed: that is what keeps the
// caller from handing over (and reusing the buffer of) more than one chunk.
void ProofV2HashStage::_run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_hasPending || m_stopping; });
        // A stop that arrives while a chunk is still pending returns only after that chunk is
        // hashed.
        if (!m_hasPending)
            return;
        const QByteArrayView chunk = m_pending;
        const bool failed = m_error != nullptr;
        lock.unlock();
        std::exception_ptr error;
        try {
            // After a failure, later chunks are skipped but still cleared from pending, so `feed`
            // never waits forever.
            if (!failed)
                m_hash.add(chunk);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error)
            m_error = error;
        m_hasPending = false;
        m_changed.notify_all();
    }
}

} // namespace qvn
