#include "domain/export/proof_v2_media_sink.h"

#include "domain/export/private_file.h"

namespace qvn {
namespace {

class MemorySink final : public ProofV2MediaSink {
public:
    explicit MemorySink(qint64 capacityHint) { m_media.reserve(capacityHint); }
    void write(QByteArrayView plaintext) override { m_media.append(plaintext); }
    std::optional<QByteArray> finish() override { return std::move(m_media); }

private:
    QByteArray m_media;
};

// Media streams into a private file beside the output path; the output path is
// replaced only when the unlock succeeds, and an unfinished file is removed.
class FileSink final : public ProofV2MediaSink {
public:
    explicit FileSink(const QString &outputPath) : m_file(outputPath) {}
    void write(QByteArrayView plaintext) override { m_file.write(plaintext); }
    std::optional<QByteArray> finish() override {
        m_file.commit();
        return std::nullopt;
    }

private:
    PrivateFile m_file;
};

} // namespace

std::unique_ptr<ProofV2MediaSink> ProofV2MediaSink::inMemory(qint64 capacityHint) {
    return std::make_unique<MemorySink>(capacityHint);
}

std::unique_ptr<ProofV2MediaSink> ProofV2MediaSink::toFile(const QString &outputPath) {
    return std::make_unique<FileSink>(outputPath);
}

} // namespace qvn
