#include "domain/export/proof_v2_media_sink.h"

#include <stdexcept>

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

} // namespace

std::unique_ptr<ProofV2MediaSink> ProofV2MediaSink::inMemory(qint64 capacityHint) {
    return std::make_unique<MemorySink>(capacityHint);
}

std::unique_ptr<ProofV2MediaSink> ProofV2MediaSink::toFile(const QString &) {
    throw std::logic_error("Unlocking version-2 media to a file is not available yet.");
}

} // namespace qvn
