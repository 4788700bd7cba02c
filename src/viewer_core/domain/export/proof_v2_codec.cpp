#include "domain/export/proof_v2_codec.h"

#include "core/crypto/aes_gcm.h"
#include "core/crypto/sha256.h"
#include "domain/errors.h"
#include "domain/export/media_pipeline.h"
#include "domain/export/proof_v2_media_sink.h"
#include "domain/export/proof_v2_source.h"
#include "domain/export/unlock_control.h"
#include "domain/json_value_reader.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace qvn {
namespace {

constexpr qsizetype nonceLength = 12;

[[noreturn]] void failFormat(const char *message) {
    throw FormatError(QString::fromUtf8(message));
}

// The counter nonce of chunk `index`, without allocating.
std::array<char, nonceLength> counterNonceBytes(qint64 index) {
    std::array<char, nonceLength> nonce{};
    qToBigEndian<quint64>(static_cast<quint64>(index), nonce.data() + 4);
    return nonce;
}

} // namespace

// The chunk geometry of one package, fixed by its meta.
struct ProofV2Codec::Layout {
    qint64 chunkCount = 0;
    qint64 plainChunkBytes = 0;
    qint64 mediaLength = 0;
    QByteArray metaDigest;
};

QByteArray ProofV2Codec::aadFor(qint64 chunkCount, qint64 chunkIndex, quint8 chunkKind,
                                QByteArrayView metaSha256, qint64 plainLength, qint64 plainOffset) {
    if (metaSha256.size() != 32)
        throw InvalidArgumentError(QStringLiteral("metaSha256"), QString::number(metaSha256.size()),
                                   QStringLiteral("meta SHA-256 must be 32 bytes."));
    QByteArray aad(aadLength, Qt::Uninitialized);
    char *out = aad.data();
    std::memcpy(out, ProofContainer::magic, 8);
    qToBigEndian<quint16>(2, out + 8);
    qToBigEndian<quint32>(static_cast<quint32>(chunkIndex), out + 10);
    qToBigEndian<quint32>(static_cast<quint32>(chunkCount), out + 14);
    out[18] = static_cast<char>(chunkKind);
    qToBigEndian<quint64>(static_cast<quint64>(plainOffset), out + 19);
    qToBigEndian<quint32>(static_cast<quint32>(plainLength), out + 27);
    std::memcpy(out + 31, metaSha256.data(), 32);
    return aad;
}

QByteArray ProofV2Codec::counterNonce(qint64 index) {
    const auto nonce = counterNonceBytes(index);
    return QByteArray(nonce.data(), nonceLength);
}

QByteArray ProofV2Codec::sha256Bytes(QByteArrayView bytes) {
    return Sha256::digest(bytes);
}

bool ProofV2Codec::_sameBytes(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), static_cast<size_t>(a.size())) == 0;
}

ProofV2Codec::Header ProofV2Codec::_readHeader(ProofV2Source &source) {
    QByteArray headBuffer;
    QByteArray metaBuffer;
    const ByteSlice head = source.take(0, ProofContainer::headerLength, headBuffer);
    const auto [hasMagic, version, metaLength] = ProofContainerHeader::read(head.view());
    if (!hasMagic)
        failFormat("Not a QuorvaneCam proof package (missing QVNPROOF header).");
    const ByteSlice metaBytes = source.take(ProofContainer::headerLength, metaLength, metaBuffer);
    ProofContainerMeta meta = _parseMeta(metaBytes.view());
    if (version != 2 || meta.v != 2 || !meta.chunking)
        failFormat("Proof package version does not match its meta.");
    meta.chunking->validate(meta.media.len);
    return Header{version, std::move(meta), metaBytes, ProofContainer::headerLength + metaLength};
}

ProofContainerMeta ProofV2Codec::_parseMeta(QByteArrayView metaBytes) {
    QJsonValue json;
    try {
        json = json::parseStrictJson(metaBytes);
    } catch (const FormatError &) {
        failFormat("Proof package meta is not JSON.");
    }
    if (!json.isObject())
        failFormat("Proof package meta is not an object.");
    return ProofContainerMeta::fromJson(json.toObject());
}

// The frame at `offset`: its head is read into `head`, its ciphertext (from a
// file) into `ciphertext`, which has room for the largest chunk.
ProofV2Codec::Frame ProofV2Codec::_readFrame(ProofV2Source &source, qint64 offset, QByteArray &head,
                                             char *ciphertext) {
    const ByteSlice frameHead = source.take(offset, frameHeaderLength, head);
    const qint64 length = qFromBigEndian<quint32>(frameHead.data());
    if (length > maxChunkCiphertext)
        failFormat("Chunk ciphertext is larger than the v2 maximum.");
    Frame frame;
    frame.ciphertext =
        QByteArrayView(source.read(offset + frameHeaderLength, length, ciphertext), length);
    frame.nonce = frameHead.mid(4, nonceLength);
    frame.tag = frameHead.mid(16, 16);
    frame.nextOffset = offset + frameHeaderLength + length;
    return frame;
}

qint64 ProofV2Codec::_expectedLength(const Layout &layout, qint64 index, const Frame &frame) {
    const qint64 length = frame.ciphertext.size();
    if (index == 0) {
        if (length > maxSealedMetadata)
            failFormat("Sealed metadata chunk exceeds the v2 limit.");
        return length;
    }
    const qint64 span =
        std::min(layout.plainChunkBytes, layout.mediaLength - layout.plainChunkBytes * (index - 1));
    if (length != span)
        failFormat("Chunk length does not match the declared media span.");
    return span;
}

// Opens one frame into `plaintext` (room for `expectedLength` bytes). Whatever
// goes wrong here is the chunk's own failure: a wrong key at chunk 0, damage after it.
void ProofV2Codec::_openFrame(const Layout &layout, qint64 index, qint64 expectedLength,
                              const Frame &frame, QByteArrayView key, char *plaintext) {
    const bool metadata = index == 0;
    const QByteArray aad = aadFor(
        layout.chunkCount, index, metadata ? metadataChunkKind : mediaChunkKind, layout.metaDigest,
        expectedLength, metadata ? 0 : layout.plainChunkBytes * (index - 1));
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

// Reads, checks and opens chunk `index` at `offset` into a buffer of the
// pipeline (in place when it comes from the file): chunk 0 is decoded as the
// sealed metadata, media chunks are handed on. Returns the offset of the next frame.
qint64 ProofV2Codec::_openNext(ProofV2Source &source, const Layout &layout, qint64 index,
                               qint64 offset, QByteArrayView key, QByteArray &head,
                               MediaPipeline &pipeline, InnerMeta &inner) {
    char *plaintext = pipeline.acquire();
    const Frame frame = _readFrame(source, offset, head, plaintext);
    const auto nonce = counterNonceBytes(index);
    if (!_sameBytes(frame.nonce.view(), QByteArrayView(nonce.data(), nonceLength)))
        failFormat("Chunk nonce does not match the v2 counter.");
    const qint64 expected = _expectedLength(layout, index, frame);
    _openFrame(layout, index, expected, frame, key, plaintext);
    if (index == 0)
        inner = decodeInnerMeta(QByteArrayView(plaintext, expected));
    else
        pipeline.push(0, qsizetype(expected));
    return frame.nextOffset;
}

// This thread reads, checks and opens chunk after chunk while the media
// pipeline fingerprints and writes the ones before on threads of their own.
// Failures surface as if the steps ran one after another: before a chunk's own
// failure is raised, the pipeline finishes the chunks before it and raises
// theirs first.
InnerMeta ProofV2Codec::_openChunks(ProofV2Source &source, const Header &header, QByteArrayView key,
                                    ProofV2MediaSink &sink, const UnlockControl *control) {
    const Layout layout{header.meta.chunking->chunks, header.meta.chunking->plain_chunk_bytes,
                        header.meta.media.len, sha256Bytes(header.metaBytes.view())};
    InnerMeta inner;
    QByteArray head;
    // Any frame up to the largest chunk is read before its length is judged.
    MediaPipeline pipeline([&sink](QByteArrayView bytes) { sink.write(bytes); },
                           qsizetype(maxChunkCiphertext));
    qint64 offset = header.nextOffset;
    for (qint64 index = 0; index < layout.chunkCount; ++index) {
        try {
            throwIfCancelled(control);
            offset = _openNext(source, layout, index, offset, key, head, pipeline, inner);
        } catch (...) {
            pipeline.drain();
            throw;
        }
        reportProgress(control, std::min(layout.mediaLength, layout.plainChunkBytes * index),
                       layout.mediaLength);
    }
    pipeline.drain();
    if (source.readTrailing(offset))
        failFormat("Proof package has trailing bytes after the last chunk.");
    _checkDigest(header, pipeline.finish());
    return inner;
}

void ProofV2Codec::_checkDigest(const Header &header, const QString &mediaDigest) {
    if (mediaDigest != header.meta.media.sha256.trimmed().toLower())
        throw IntegrityError();
}

ProofV2Unlock ProofV2Codec::unlock(QByteArrayView key, const std::optional<QString> &outputPath,
                                   const std::optional<QByteArray> &containerBytes,
                                   const std::optional<QString> &containerPath,
                                   const UnlockControl *control) {
    if (containerBytes.has_value() == containerPath.has_value())
        throw InvalidArgumentError(QString(), QString(),
                                   QStringLiteral("Pass container bytes or a container path."));
    ProofV2Source source = containerBytes ? ProofV2Source::fromBytes(*containerBytes)
                                          : ProofV2Source::openFile(*containerPath);
    const Header header = _readHeader(source);
    if (!_sameBytes(header.meta.toCanonicalJson().toUtf8(), header.metaBytes.view()))
        failFormat("Proof package meta is not canonical.");
    // The media cannot be longer than the package, whatever its meta claims.
    const qint64 hint = header.meta.media.len <= source.knownSize() ? header.meta.media.len : 0;
    const std::unique_ptr<ProofV2MediaSink> sink =
        outputPath ? ProofV2MediaSink::toFile(*outputPath) : ProofV2MediaSink::inMemory(hint);
    const InnerMeta inner = _openChunks(source, header, key, *sink, control);
    std::optional<QByteArray> media = sink->finish();
    source.close();
    return ProofV2Unlock{inner.title,      inner.description, inner.downloadName,
                         std::move(media), inner.gpsLatitude, inner.gpsLongitude};
}

} // namespace qvn
