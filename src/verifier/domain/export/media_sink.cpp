/*
 * Implements the MediaSink kinds that the factories below return. Each one forwards writes to a
 * private file, a byte array, a memory file or nowhere, and commit is the step that hands the
 * result over. One wrapper catches every failure of creating or feeding another sink and raises it
 * only at commit.
 */
#include "verifier/domain/export/media_sink.h"

#include "verifier/domain/export/memory_file.h"
#include "verifier/domain/export/private_file.h"

#include <exception>

namespace qvn {
namespace {

class FileSink final : public MediaSink {
public:
    FileSink(const QString &path, PrivateFile::Access access, PrivateFile::Durability durability)
        : m_file(path, access, durability) {}
    void write(QByteArrayView bytes) override { m_file.write(bytes); }
    void commit() override { m_file.commit(); }

private:
    PrivateFile m_file;
};

class KeptFileSink final : public MediaSink {
public:
    KeptFileSink(const KeptFileTarget &target, std::shared_ptr<KeptFile> &kept)
        : m_file(target.path, target.access, target.durability, target.staging), m_kept(kept) {}
    void write(QByteArrayView bytes) override { m_file.write(bytes); }
    // `kept` is assigned only on commit; until then the caller's pointer is left as it was.
    void commit() override { m_kept = m_file.keep(); }

private:
    PrivateFile m_file;
    std::shared_ptr<KeptFile> &m_kept;
};

class MemorySink final : public MediaSink {
public:
    MemorySink(QByteArray &media, qint64 capacityHint) : m_target(media) {
        // A hint of 0 reserves nothing, and the array then grows with the appends.
        m_media.reserve(qsizetype(capacityHint));
    }
    void write(QByteArrayView bytes) override { m_media.append(bytes); }
    // The target sees nothing before commit, and receives the bytes by move.
    void commit() override { m_target = std::move(m_media); }

private:
    QByteArray &m_target;
    QByteArray m_media;
};

class MemoryFileSink final : public MediaSink {
public:
    explicit MemoryFileSink(std::shared_ptr<MemoryFile> file) : m_file(std::move(file)) {
        // Cleared first so that earlier contents of a shared file never come before this media.
        m_file->clear();
    }
    ~MemoryFileSink() override {
        // Other owners of the shared file keep it alive, so bytes that were never committed are
        // removed explicitly.
        if (!m_committed)
            m_file->clear();
    }
    void write(QByteArrayView bytes) override { m_file->write(bytes); }
    void commit() override { m_committed = true; }

private:
    std::shared_ptr<MemoryFile> m_file;
    bool m_committed = false;
};

class DiscardingSink final : public MediaSink {
public:
    void write(QByteArrayView) override {}
    void commit() override {}
    // Makes MediaPipeline::writingTo return no writer, so no writing thread runs for this sink.
    bool keepsMedia() const override { return false; }
};

class DeferringSink final : public MediaSink {
public:
    explicit DeferringSink(const Factory &make) {
        try {
            m_sink = make();
        } catch (...) {
            m_error = std::current_exception();
        }
    }
    void write(QByteArrayView bytes) override {
        // After a failure, every further write is dropped.
        if (m_error)
            return;
        try {
            m_sink->write(bytes);
        } catch (...) {
            m_error = std::current_exception();
            // Destroying the failed sink uncommitted drops what it had received.
            m_sink.reset();
        }
    }
    void commit() override {
        if (m_error)
            std::rethrow_exception(m_error);
        // m_sink is reset only where m_error is set, so whatever make returned is still held here.
        m_sink->commit();
    }

private:
    std::unique_ptr<MediaSink> m_sink;
    std::exception_ptr m_error;
};

} // namespace

std::unique_ptr<MediaSink> MediaSink::toFile(const QString &path, PrivateFile::Access access,
                                             PrivateFile::Durability durability) {
    return std::make_unique<FileSink>(path, access, durability);
}

std::unique_ptr<MediaSink> MediaSink::toKeptFile(const KeptFileTarget &target,
                                                 std::shared_ptr<KeptFile> &kept) {
    return std::make_unique<KeptFileSink>(target, kept);
}

std::unique_ptr<MediaSink> MediaSink::toMemory(QByteArray &media, qint64 capacityHint) {
    return std::make_unique<MemorySink>(media, capacityHint);
}

std::unique_ptr<MediaSink> MediaSink::toMemoryFile(std::shared_ptr<MemoryFile> file) {
    return std::make_unique<MemoryFileSink>(std::move(file));
}

std::unique_ptr<MediaSink> MediaSink::discarding() {
    return std::make_unique<DiscardingSink>();
}

std::unique_ptr<MediaSink> MediaSink::deferringFailures(const Factory &make) {
    return std::make_unique<DeferringSink>(make);
}

} // namespace qvn
