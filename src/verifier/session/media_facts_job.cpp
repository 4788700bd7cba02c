/*
 * Reads the facts of verified media on a worker, one reading at a time, and publishes them into a
 * result slot that the job shares with the reading. start sets the stop flag of any earlier
 * reading, sets the result to reading (or to not kept), calls `changed`, and then launches
 * readAndPublish without awaiting it. A reading publishes only while its own stop flag is clear
 * and its context object still exists, so a newer start, drop, cancel or the job's destruction
 * silences it.
 */
#include "verifier/session/media_facts_job.h"

#include "verifier/session/worker_task.h"

#include <QPointer>

namespace qvn::session_work {

namespace {

using Problem = MediaFactsResult::Problem;

QCoro::Task<> readAndPublish(std::shared_ptr<const MediaFactsReader> reader,
                             VerifiedProofMedia media, std::shared_ptr<const MemoryFile> memory,
                             std::shared_ptr<std::atomic<bool>> stopped,
                             std::shared_ptr<std::optional<MediaFactsResult>> result,
                             QPointer<QObject> context, std::function<void()> changed) {
    // Named before it is awaited: GCC 12 destroys a closure temporary in a
    // co_await expression twice.
    auto work = [reader, media, memory, stopped] {
        const QString path = memory ? memory->path() : media.path;
        // The memory copy wins over media.path; the raw flag pointer stays valid because this
        // closure holds the shared flag.
        return reader->read(path, media, stopped.get());
    };
    MediaFactsResult read;
    try {
        read = co_await runOnWorker(std::move(work));
    } catch (...) {
        // Any exception from the reader is published as not read, with the problem stopped.
        read = MediaFactsResult::notRead(Problem::stopped);
    }
    // This is the flag of this reading: _stopReading sets it before replacing it, so a reading
    // that was overtaken returns here and leaves the result alone.
    if (!context || stopped->load())
        co_return;
    *result = std::move(read);
    changed();
}

} // namespace

MediaFactsJob::MediaFactsJob() : m_result(std::make_shared<std::optional<MediaFactsResult>>()) {}

MediaFactsJob::~MediaFactsJob() {
    _stopReading();
}

void MediaFactsJob::setReader(std::shared_ptr<const MediaFactsReader> reader) {
    m_reader = std::move(reader);
}

void MediaFactsJob::start(const VerifiedProofMedia &media, std::shared_ptr<const MemoryFile> memory,
                          QObject *context, std::function<void()> changed) {
    _stopReading();
    m_memory = std::move(memory);
    // With no memory copy and an empty path, the result becomes not kept, `changed` runs once, and
    // no reading starts.
    const bool kept = m_memory || !media.path.isEmpty();
    *m_result = kept ? MediaFactsResult::reading() : MediaFactsResult::notRead(Problem::notKept);
    changed();
    if (!kept)
        return;
    if (!m_reader) // found once the application (and its folder) is known
        m_reader = MediaFactsReader::installed();
    m_stopped = std::make_shared<std::atomic<bool>>(false);
    // Not awaited: the verdict is out already, and the facts come when they come.
    readAndPublish(m_reader, media, m_memory, m_stopped, m_result, context, std::move(changed));
}

bool MediaFactsJob::drop() {
    _stopReading();
    m_memory.reset();
    // True for any result present, including one still reading.
    return std::exchange(*m_result, std::nullopt).has_value();
}

bool MediaFactsJob::cancel() {
    // Only a reading still in progress can be cancelled; a finished or absent result is left as it
    // is.
    if (!*m_result || (*m_result)->state != MediaFactsResult::State::reading)
        return false;
    _stopReading();
    *m_result = MediaFactsResult::notRead(Problem::cancelled);
    return true;
}

void MediaFactsJob::_stopReading() {
    // The coroutine keeps its own reference to the flag, so it still sees true after the job lets
    // go of it.
    if (m_stopped)
        m_stopped->store(true);
    m_stopped.reset();
}

} // namespace qvn::session_work
