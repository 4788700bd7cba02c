/*
 * Runs a ring of fixed-size buffers between one producer and up to two consumer threads. The
 * caller acquires a slot, fills it and pushes it. A hashing thread, plus a writing thread when a
 * writer is set, takes the pushed chunks in order under one mutex. A slot is reused only once
 * every stage has passed it, measured as m_pushed against _released(). A failing stage keeps its
 * first error and its chunk number and goes on counting chunks off; acquire and drain rethrow the
 * earliest error.
 */
#include "verifier/domain/export/media_pipeline.h"

#include <algorithm>

#include <pthread.h>

namespace qvn {
namespace {

// Names the calling thread, for profilers and debuggers.
void nameThread(const char *name) {
#if defined(__APPLE__)
    pthread_setname_np(name);
#elif defined(__linux__)
    pthread_setname_np(pthread_self(), name);
#endif
}

} // namespace

// Fewer than two slots become two; a slot's buffer is allocated only when acquire first reaches
// that slot.
MediaPipeline::MediaPipeline(Writer writer, qsizetype capacity, int depth)
    : m_writer(std::move(writer)), m_capacity(capacity), m_slots(size_t(std::max(depth, 2))) {}

MediaPipeline::Writer MediaPipeline::writingTo(MediaSink &sink) {
    if (!sink.keepsMedia())
        return {};
    // The lambda holds `sink` by reference, so the sink must outlive the pipeline's threads.
    return [&sink](QByteArrayView bytes) { sink.write(bytes); };
}

MediaPipeline::~MediaPipeline() {
    _stop(true);
}

char *MediaPipeline::acquire() {
    std::unique_lock lock(m_mutex);
    // With 4 slots, 6 chunks pushed and 2 released, this waits until chunk 2 is released, because
    // slot 6 mod 4 = 2 holds that chunk's buffer.
    m_progress.wait(lock, [this] { return m_pushed - _released() < qint64(m_slots.size()); });
    _raiseFailure();
    Slot &slot = m_slots[size_t(m_pushed % qint64(m_slots.size()))];
    if (!slot.data)
        slot.data = std::make_unique_for_overwrite<char[]>(size_t(m_capacity));
    return slot.data.get();
}

void MediaPipeline::push(qsizetype from, qsizetype size) {
    {
        std::lock_guard lock(m_mutex);
        Slot &slot = m_slots[size_t(m_pushed % qint64(m_slots.size()))];
        slot.from = from;
        slot.size = size;
        ++m_pushed;
    }
    // Threads start on the first push, so a pipeline that is never pushed to runs none.
    if (!m_hashing.thread.joinable())
        _start();
    m_work.notify_all();
}

void MediaPipeline::drain() {
    std::unique_lock lock(m_mutex);
    m_progress.wait(lock, [this] { return _released() == m_pushed; });
    _raiseFailure();
}

QString MediaPipeline::finish() {
    drain();
    _stop(false);
    return m_hash.close();
}

void MediaPipeline::_start() {
    m_hashing.thread = std::thread([this] {
        nameThread("qvn-media-hash");
        _run(m_hashing, [this](QByteArrayView bytes) { m_hash.add(bytes); });
    });
    if (m_writer)
        m_writing.thread = std::thread([this] {
            nameThread("qvn-media-write");
            _run(m_writing, m_writer);
        });
}

void MediaPipeline::_stop(bool abandon) {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_abandoning = abandon;
    }
    m_work.notify_all();
    for (Stage *stage : {&m_hashing, &m_writing})
        if (stage->thread.joinable())
            stage->thread.join();
}

// One stage works through the pushed chunks in order. After a failure it only
// counts the remaining chunks off, so that buffers keep being released.
void MediaPipeline::_run(Stage &stage, const std::function<void(QByteArrayView)> &work) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // On a stop that is not an abandon, a stage still works off every pushed chunk before it
        // returns.
        m_work.wait(lock, [&] { return stage.done < m_pushed || m_stopping; });
        if (m_abandoning || stage.done >= m_pushed)
            return;
        const qint64 chunk = stage.done;
        const Slot &slot = m_slots[size_t(chunk % qint64(m_slots.size()))];
        // The slot cannot be refilled while this stage has not counted it done, because
        // _released() follows the slower stage.
        const QByteArrayView bytes(slot.data.get() + slot.from, slot.size);
        const bool skip = stage.failure.error != nullptr;
        // The work runs unlocked so that the producer and the other stage can go on meanwhile.
        lock.unlock();
        std::exception_ptr error;
        if (!skip) {
            try {
                work(bytes);
            } catch (...) {
                error = std::current_exception();
            }
        }
        lock.lock();
        // Only the first failure is kept: later chunks are skipped, so no later error can arise.
        if (error)
            stage.failure = Failure{chunk, error};
        // With hashing done 5 and writing done 3, hashing finishing chunk 5 leaves released at 3
        // and wakes nobody; writing finishing chunk 3 raises it to 4.
        const qint64 released = _released();
        ++stage.done;
        if (_released() != released) // the producer only waits for released buffers
            m_progress.notify_all();
    }
}

qint64 MediaPipeline::_released() const {
    return m_writer ? std::min(m_hashing.done, m_writing.done) : m_hashing.done;
}

// Called with the lock held.
void MediaPipeline::_raiseFailure() {
    const Failure &hashing = m_hashing.failure;
    const Failure &writing = m_writing.failure;
    // A writing failure at chunk 5 beats a hashing failure at chunk 7; on the same chunk, hashing
    // wins.
    if (hashing.error && (!writing.error || hashing.chunk <= writing.chunk))
        std::rethrow_exception(hashing.error);
    if (writing.error)
        std::rethrow_exception(writing.error);
}

} // namespace qvn
