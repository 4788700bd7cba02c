/*
 * Builds the authenticated data and counter nonces of version-2 proof chunks, and runs a whole
 * unlock. unlock wraps the bytes or the file in a PackageSource, _readHead reads and checks the
 * fixed header and the meta JSON, and ProofV2Reader opens the chunk chain into a sink made by the
 * factory it is handed. The sink is committed only once open has returned. The meta bytes are
 * taken through `buffer`, which unlock declares before the head and the reader so that it outlives
 * both.
 */
#include "verifier/domain/export/proof_v2_codec.h"

#include "verifier/base/errors.h"
#include "verifier/crypto/aes_gcm.h"
#include "verifier/crypto/sha256.h"
#include "verifier/domain/export/media_sink.h"
#include "verifier/domain/export/package_source.h"
#include "verifier/domain/export/proof_v2_reader.h"
#include "verifier/domain/json_value_reader.h"

#include <QtEndian>

#include <cstring>

namespace qvn {
namespace {

constexpr qsizetype nonceLength = 12;

[[noreturn]] void failFormat(const char *message) {
    throw FormatError(QString::fromUtf8(message));
}

} // namespace

QByteArray ProofV2Codec::aadFor(qint64 chunkCount, qint64 chunkIndex, quint8 chunkKind,
                                QByteArrayView metaSha256, qint64 plainLength, qint64 plainOffset) {
    // The digest fills the last 32 bytes of the buffer exactly, so it is checked before anything
    // is written.
    if (metaSha256.size() != 32)
        throw InvalidArgumentError(QStringLiteral("metaSha256"), QString::number(metaSha256.size()),
                                   QStringLiteral("meta SHA-256 must be 32 bytes."));
    // Layout, 63 bytes in all: magic (8) at 0, version 2 as u16 at 8, chunk index u32 at 10, chunk
    // count u32 at 14, kind at 18, plain offset u64 at 19, plain length u32 at 27, meta digest
    // (32) at 31; 8+2+4+4+1+8+4+32 = 63. The index is written before the count, although the
    // parameters come in the other order.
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
    // Example: index 3 gives eleven zero bytes, then 0x03; bytes 0 to 3 stay zero for every index.
    QByteArray nonce(nonceLength, '\0');
    qToBigEndian<quint64>(static_cast<quint64>(index), nonce.data() + 4);
    return nonce;
}

QByteArray ProofV2Codec::sha256Bytes(QByteArrayView bytes) {
    return Sha256::digest(bytes);
}

// The header and meta of a package given to `unlock`, judged by the version-2
// rules alone.
struct ProofV2Codec::Head {
    ProofContainerMeta meta;
    ByteSlice metaBytes;
};

ProofV2Codec::Head ProofV2Codec::_readHead(PackageSource &source, QByteArray &buffer) {
    QByteArray fixed;
    const std::optional<ByteSlice> head = source.take(ProofContainer::headerLength, fixed);
    if (!head)
        failFormat("Proof package is truncated.");
    const auto [hasMagic, version, metaLength] = ProofContainerHeader::read(head->view());
    if (!hasMagic)
        failFormat("Not a QuorvaneCam proof package (missing QVNPROOF header).");
    // metaLength comes straight from the header; a package shorter than that makes take return
    // nothing, which is reported as truncation.
    const std::optional<ByteSlice> metaBytes = source.take(metaLength, buffer);
    if (!metaBytes)
        failFormat("Proof package is truncated.");
    QJsonValue json;
    try {
        json = json::parseStrictJson(metaBytes->view());
    } catch (const FormatError &) {
        failFormat("Proof package meta is not JSON.");
    }
    if (!json.isObject())
        failFormat("Proof package meta is not an object.");
    ProofContainerMeta meta = ProofContainerMeta::fromJson(json.toObject());
    // The header's version, the meta's own v and a chunking entry must all agree on version 2, and
    // the chunking is validated against the media length before any chunk is read.
    if (version != 2 || meta.v != 2 || !meta.chunking)
        failFormat("Proof package version does not match its meta.");
    meta.chunking->validate(meta.media.len);
    return Head{std::move(meta), *metaBytes};
}

ProofV2Unlock ProofV2Codec::unlock(QByteArrayView key, const std::optional<QString> &outputPath,
                                   const std::optional<QByteArray> &containerBytes,
                                   const std::optional<QString> &containerPath,
                                   const UnlockControl *control) {
    if (containerBytes.has_value() == containerPath.has_value())
        throw InvalidArgumentError(QString(), QString(),
                                   QStringLiteral("Pass container bytes or a container path."));
    PackageSource source = containerBytes ? PackageSource::fromBytes(*containerBytes)
                                          : PackageSource::openFile(*containerPath);
    QByteArray buffer;
    const Head head = _readHead(source, buffer);
    ProofV2Reader reader(head.meta, head.metaBytes.view(), source);
    // The media cannot be longer than the package, whatever its meta claims.
    const qint64 hint = head.meta.media.len <= source.size() ? head.meta.media.len : 0;
    // `collected` receives the media when there is no output path. `hint` only presizes it: a meta
    // claiming 2 GB of media for a 5 MB package gives 0, so nothing is reserved on an unchecked
    // claim.
    QByteArray collected;
    const std::unique_ptr<MediaSink> sink = reader.sinkFrom([&] {
        return outputPath ? MediaSink::toFile(*outputPath) : MediaSink::toMemory(collected, hint);
    });
    const OpenedPackage opened = reader.open(key, *sink, control);
    // commit follows open, so any failure raised by open leaves the sink uncommitted.
    sink->commit();
    std::optional<QByteArray> media;
    if (!outputPath)
        media = std::move(collected);
    return ProofV2Unlock{opened.title,     opened.description, opened.downloadName,
                         std::move(media), opened.gpsLatitude, opened.gpsLongitude};
}

} // namespace qvn
