#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace qvn {

// Where the media of a version-2 unlock goes, one chunk at a time: collected in
// memory, or streamed into a private (0600) file created next to the output path
// that takes the output path's place only when the unlock has succeeded.
// Destroying a sink that was not finished discards what it received.
class ProofV2MediaSink {
public:
    // `capacityHint`: the media length where it is known to be plausible, else 0.
    static std::unique_ptr<ProofV2MediaSink> inMemory(qint64 capacityHint);
    static std::unique_ptr<ProofV2MediaSink> toFile(const QString &outputPath);

    virtual ~ProofV2MediaSink() = default;

    virtual void write(QByteArrayView plaintext) = 0;
    // In memory: the whole media. To a file: flushes, closes and moves the file
    // into place; no bytes are returned.
    virtual std::optional<QByteArray> finish() = 0;
};

} // namespace qvn
