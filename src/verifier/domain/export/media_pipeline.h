#pragma once

#include "verifier/domain/export/media_sink.h"
#include "verifier/domain/export/rolling_sha256.h"

#include <QByteArrayView>
#include <QString>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qvn {

// The back half of an unlock that streams media: every chunk of plaintext the
// caller decrypts is fingerprinted (a RollingSha256, in chunk order) on one
// thread and handed to the writer (in chunk order) on another, while the caller
// reads and decrypts the next. The caller fills the pipeline's own buffers, at
// most `depth` of which are in flight, so memory stays at depth x capacity
// whatever the media's length. Threads start with the first chunk; destroying
// the pipeline stops them and drops whatever was not yet processed.
//
// Failures keep the order of a one-thread unlock: a failure of the hash or the
// writer is raised by the next acquire, drain or finish, and among several the
// one of the earliest chunk wins (the hash before the writer on the same chunk).
// Callers drain before raising a failure of their own, so that a chunk's failure
// never overtakes an earlier chunk's.
class MediaPipeline {
public:
    using Writer = std::function<void(QByteArrayView)>;

    static constexpr int defaultDepth = 4;

    // The writer that feeds `sink`; none for a sink that keeps nothing.
    static Writer writingTo(MediaSink &sink);

    // `writer` receives the media chunk by chunk (none: the media is only
    // fingerprinted, and no writing thread runs); `capacity` is the size of
    // the largest chunk.
    MediaPipeline(Writer writer, qsizetype capacity, int depth = defaultDepth);
    ~MediaPipeline();
    MediaPipeline(const MediaPipeline &) = delete;
    MediaPipeline &operator=(const MediaPipeline &) = delete;

    // The buffer to fill next, `capacity` bytes; waits until the stages have
    // released it. It may be filled and pushed, or left for the next acquire.
    char *acquire();
    // Hands bytes [from, from + size) of the acquired buffer to both stages.
    void push(qsizetype from, qsizetype size);
    // Waits until every pushed chunk is hashed and written; raises the earliest
    // failure of either stage.
    void drain();
    // Drains, stops the threads and returns the media's SHA-256 as 64
    // lower-case hexadecimal digits (that of empty input when nothing was pushed).
    QString finish();

private:
    struct Slot {
        std::unique_ptr<char[]> data;
        qsizetype from = 0;
        qsizetype size = 0;
    };
    struct Failure {
        qint64 chunk = -1;
        std::exception_ptr error;
    };
    struct Stage {
        qint64 done = 0;
        Failure failure;
        std::thread thread;
    };

    void _start();
    void _stop(bool abandon);
    void _run(Stage &stage, const std::function<void(QByteArrayView)> &work);
    qint64 _released() const;
    void _raiseFailure();

    Writer m_writer;
    RollingSha256 m_hash;
    const qsizetype m_capacity;
    std::vector<Slot> m_slots;

    std::mutex m_mutex;
    std::condition_variable m_work;     // chunks pushed, or stop
    std::condition_variable m_progress; // chunks done
    qint64 m_pushed = 0;
    bool m_stopping = false;
    bool m_abandoning = false;
    Stage m_hashing;
    Stage m_writing;
};

} // namespace qvn
