#include "verifier/domain/export/proof_v2_reader.h"

#include "verifier/base/errors.h"
#include "verifier/base/unlock_control.h"
#include "verifier/crypto/aes_gcm.h"
#include "verifier/crypto/crypto_error.h"
#include "verifier/crypto/sha256.h"
#include "verifier/domain/export/media_pipeline.h"
#include "verifier/domain/export/package_source.h"
#include "verifier/domain/export/proof_container.h"
#include "verifier/domain/export/proof_v2_codec.h"

#include <QtEndian>

#include <algorithm>
#include <span>

namespace qvn {
namespace {

constexpr qsizetype nonceLength = 12;

[[noreturn]] void failFormat(const char *message) {
    throw FormatError(QString::fromUtf8(message));
}

} // namespace

ProofV2Reader::ProofV2Reader(const ProofContainerMeta &meta, QByteArrayView metaBytes,
                             PackageSource &source)
    : m_source(source), m_mediaLength(meta.media.len), m_mediaSha256(meta.media.sha256),
      m_metaDigest(Sha256::digest(metaBytes)) {
    if (!meta.chunking)
        failFormat("Proof package version does not match its meta.");
    m_chunkCount = meta.chunking->chunks;
    m_plainChunkBytes = meta.chunking->plain_chunk_bytes;
    if (QByteArrayView(meta.toCanonicalJson().toUtf8()) != metaBytes)
        failFormat("Proof package meta is not canonical.");
}

std::unique_ptr<MediaSink> ProofV2Reader::sinkFrom(const MediaSink::Factory &make) const {
    return make();
}

OpenedPackage ProofV2Reader::open(QByteArrayView key, MediaSink &sink,
                                  const UnlockControl *control) {
    InnerMeta inner;
    // Any frame up to the largest chunk is read before its length is judged.
    MediaPipeline pipeline(MediaPipeline::writingTo(sink),
                           qsizetype(ProofV2Codec::maxChunkCiphertext));
    for (qint64 index = 0; index < m_chunkCount; ++index) {
        try {
            throwIfCancelled(control);
            _openNext(index, key, pipeline, inner);
        } catch (...) {
            // The chunks before this one finish first and raise their own failures.
            pipeline.drain();
            throw;
        }
        reportProgress(control, std::min(m_mediaLength, m_plainChunkBytes * index), m_mediaLength);
    }
    pipeline.drain();
    if (m_source.hasMore())
        failFormat("Proof package has trailing bytes after the last chunk.");
    const QString mediaSha256 = pipeline.finish();
    if (mediaSha256 != m_mediaSha256.trimmed().toLower())
        throw IntegrityError(mediaSha256);
    return OpenedPackage{inner.title,       inner.description,  inner.downloadName,
                         inner.gpsLatitude, inner.gpsLongitude, mediaSha256};
}

// Reads, checks and opens chunk `index` into a buffer of the pipeline (in
// place when it comes from the file): chunk 0 is decoded as the sealed
// metadata, media chunks are handed on.
void ProofV2Reader::_openNext(qint64 index, QByteArrayView key, MediaPipeline &pipeline,
                              InnerMeta &inner) {
    char *plaintext = pipeline.acquire();
    const Frame frame = _readFrame(plaintext);
    if (frame.nonce.view() != QByteArrayView(ProofV2Codec::counterNonce(index)))
        failFormat("Chunk nonce does not match the v2 counter.");
    const qint64 expected = _expectedLength(index, frame);
    _openFrame(index, expected, frame, key, plaintext);
    if (index == 0)
        inner = decodeInnerMeta(QByteArrayView(plaintext, expected));
    else
        pipeline.push(0, qsizetype(expected));
}

// The next frame: its head is read into the reader's buffer, its ciphertext
// (from a file) into `ciphertext`, which has room for the largest chunk.
ProofV2Reader::Frame ProofV2Reader::_readFrame(char *ciphertext) {
    const std::optional<ByteSlice> head =
        m_source.take(ProofV2Codec::frameHeaderLength, m_frameHead);
    if (!head)
        failFormat("Proof package is truncated.");
    const qint64 length = qFromBigEndian<quint32>(head->data());
    if (length > ProofV2Codec::maxChunkCiphertext)
        failFormat("Chunk ciphertext is larger than the v2 maximum.");
    const char *bytes = m_source.read(length, ciphertext);
    if (!bytes)
        failFormat("Proof package is truncated.");
    return Frame{head->mid(4, nonceLength), head->mid(16, 16), QByteArrayView(bytes, length)};
}

qint64 ProofV2Reader::_expectedLength(qint64 index, const Frame &frame) const {
    const qint64 length = frame.ciphertext.size();
    if (index == 0) {
        if (length > ProofV2Codec::maxSealedMetadata)
            failFormat("Sealed metadata chunk exceeds the v2 limit.");
        return length;
    }
    const qint64 span =
        std::min(m_plainChunkBytes, m_mediaLength - m_plainChunkBytes * (index - 1));
    if (length != span)
        failFormat("Chunk length does not match the declared media span.");
    return span;
}

// Opens one frame into `plaintext` (room for `expectedLength` bytes). Whatever
// goes wrong here is the chunk's own failure: a wrong key at chunk 0, damage after it.
void ProofV2Reader::_openFrame(qint64 index, qint64 expectedLength, const Frame &frame,
                               QByteArrayView key, char *plaintext) const {
    const bool metadata = index == 0;
    const QByteArray aad = ProofV2Codec::aadFor(
        m_chunkCount, index,
        metadata ? ProofV2Codec::metadataChunkKind : ProofV2Codec::mediaChunkKind, m_metaDigest,
        expectedLength, metadata ? 0 : m_plainChunkBytes * (index - 1));
    try {
        AesGcm::open(key,
                     {.nonce = frame.nonce.view(),
                      .aad = aad,
                      .ciphertext = frame.ciphertext,
                      .tag = frame.tag.view()},
                     std::span<char>(plaintext, static_cast<size_t>(expectedLength)));
    } catch (const AuthenticationError &) {
        if (index == 0)
            throw PasswordError();
        throw IntegrityError();
    }
}

} // namespace qvn
