#pragma once

#include "verifier/domain/export/memory_file.h"
#include "verifier/domain/export/proof_package_restorer.h"
#include "verifier/facts/media_facts_reader.h"
#include "verifier/facts/media_facts_result.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace qvn::session_work {

// The facts of the session's verified media, read on a worker after each
// successful unlock, one reading at a time. A reading overtaken by a newer
// one, by `drop` or by `cancel` publishes nothing, and its reader process is
// stopped. Lives on the session's thread.
class MediaFactsJob {
public:
    MediaFactsJob();
    ~MediaFactsJob();
    MediaFactsJob(const MediaFactsJob &) = delete;
    MediaFactsJob &operator=(const MediaFactsJob &) = delete;

    // By default, the reader installed with the program.
    void setReader(std::shared_ptr<const MediaFactsReader> reader);
    const std::optional<MediaFactsResult> &result() const { return *m_result; }

    // Starts reading `media`, from `memory` when the unlock kept it there
    // (which the job then keeps as long as the facts). `changed` is called on
    // this thread, while `context` lives, whenever `result` changes: at once
    // (reading, or not read when the media was kept nowhere) and when read.
    void start(const VerifiedProofMedia &media, std::shared_ptr<const MemoryFile> memory,
               QObject *context, std::function<void()> changed);
    // The media is gone: no facts any more. True when there were some.
    bool drop();
    // A reading that still runs ends as not read (cancelled). True when one did.
    bool cancel();

private:
    void _stopReading();

    std::shared_ptr<const MediaFactsReader> m_reader;
    // Shared with the running reading, which may end after the job.
    std::shared_ptr<std::optional<MediaFactsResult>> m_result;
    std::shared_ptr<std::atomic<bool>> m_stopped;
    std::shared_ptr<const MemoryFile> m_memory;
};

} // namespace qvn::session_work
