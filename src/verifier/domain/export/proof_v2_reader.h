#pragma once

#include "verifier/base/byte_slice.h"
#include "verifier/domain/export/proof_package_reader.h"

#include <QByteArray>

namespace qvn {

class MediaPipeline;
struct InnerMeta;
struct ProofContainerMeta;

// Version 2: a chain of independently authenticated AES-256-GCM chunks behind
// the container header. Chunk 0 holds the sealed metadata, the others the
// media in spans of the plain chunk size, each bound by its authenticated
// data to its place, the chunk count and the meta. This thread reads, checks
// and opens chunk after chunk while a MediaPipeline fingerprints and writes
// the ones before; failures surface as if the steps ran one after another.
class ProofV2Reader final : public ProofPackageReader {
public:
    // `meta` must carry a validated chunking entry (decoding sees to it).
    // Raises FormatError "Proof package meta is not canonical." when
    // `metaBytes` is not the canonical form of `meta`: the authenticated data
    // binds the chunks to the meta's digest.
    ProofV2Reader(const ProofContainerMeta &meta, QByteArrayView metaBytes, PackageSource &source);

    std::unique_ptr<MediaSink> sinkFrom(const MediaSink::Factory &make) const override;
    // Raises PasswordError when chunk 0 does not open, IntegrityError for a
    // damaged media chunk or media without the meta's fingerprint, FormatError
    // for a malformed chain, CancelledError between chunks.
    OpenedPackage open(QByteArrayView key, MediaSink &sink, const UnlockControl *control) override;

private:
    struct Frame {
        ByteSlice nonce;
        ByteSlice tag;
        QByteArrayView ciphertext; // in the package bytes, or in the pipeline's buffer
    };

    void _openNext(qint64 index, QByteArrayView key, MediaPipeline &pipeline, InnerMeta &inner);
    Frame _readFrame(char *ciphertext);
    qint64 _expectedLength(qint64 index, const Frame &frame) const;
    void _openFrame(qint64 index, qint64 expectedLength, const Frame &frame, QByteArrayView key,
                    char *plaintext) const;

    PackageSource &m_source;
    qint64 m_chunkCount = 0;
    qint64 m_plainChunkBytes = 0;
    qint64 m_mediaLength = 0;
    QString m_mediaSha256; // as the meta records it
    QByteArray m_metaDigest;
    QByteArray m_frameHead;
};

} // namespace qvn
