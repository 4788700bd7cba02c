/*
 * Builds version-2 test packages in three parts. A 14-byte header (magic, version 2, meta length)
 * is followed by canonical JSON meta, then one AES-256-GCM frame per chunk: chunk 0 holds the
 * sealed metadata and the rest hold the media in plainChunkBytes pieces. Each frame's nonce counts
 * its chunk index, and its authenticated data binds the index, chunk count, kind, offset, length
 * and the SHA-256 of the stored meta bytes, so the meta must be final before any frame is sealed.
 * sealV2 builds everything in memory, while sealV2ToFile streams generated media in two passes,
 * one to fingerprint it and one to seal it. Per-frame damage is applied inside sealChunk, and
 * cross-frame damage only in memory.
 */
#include "support/v2_package_sealer.h"

#include "support/aes_gcm_sealer.h"

#include <QFile>
#include <QJsonDocument>
#include <QList>
#include <QtEndian>

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace qvn::test {
namespace {

[[noreturn]] void die(const char *what) {
    std::fprintf(stderr, "v2 package sealer: %s\n", what);
    std::abort();
}

// Writes the frame (L | nonce | tag | ciphertext) into `frame`.
void sealFrame(const QByteArray &key, const QByteArray &nonce, const QByteArray &aad,
               QByteArrayView plaintext, QByteArray &frame) {
    const GcmSealed sealed = sealAesGcm(key, nonce, aad, plaintext);
    // resize(32) makes room for the 4-byte length, 12-byte nonce and 16-byte tag ahead of the
    // ciphertext. The nonce is copied as 12 bytes, so it must be at least that long. The length
    // written is the plaintext's, which GCM keeps equal to the ciphertext's.
    frame.resize(32);
    qToBigEndian<quint32>(quint32(plaintext.size()), frame.data());
    std::memcpy(frame.data() + 4, nonce.constData(), 12);
    std::memcpy(frame.data() + 16, sealed.tag.constData(), 16);
    frame.append(sealed.ciphertext);
}

QByteArray sha256(QByteArrayView bytes) {
    unsigned char digest[32];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1)
        die("SHA-256");
    return QByteArray(reinterpret_cast<const char *>(digest), 32);
}

// The package's chunk count: the sealed metadata chunk, then the media in
// chunks of `plainChunkBytes` (none for empty media).
qint64 chunkCountFor(qint64 mediaLength, qint64 plainChunkBytes) {
    // For 2.5 MiB of media in 1 MiB chunks: 1 + (2621440 + 1048575) / 1048576 = 1 + 3 = 4 chunks.
    // For empty media the count is 1 + 0 = 1, the metadata chunk alone. plainChunkBytes must be
    // positive.
    return 1 + (mediaLength + plainChunkBytes - 1) / plainChunkBytes;
}

// The meta as its canonical JSON: keys in order, no white space. Qt's compact
// form of an object is exactly that for the integers and ASCII texts written here.
QByteArray metaBytesFor(qint64 mediaLength, const QString &mediaSha256,
                        const V2SealOptions &options) {
    QJsonObject meta{
        {QStringLiteral("chunking"),
         QJsonObject{
             {QStringLiteral("aad"), QStringLiteral("qvnproof-v2-aad")},
             {QStringLiteral("chunks"), chunkCountFor(mediaLength, options.plainChunkBytes)},
             {QStringLiteral("nonce"), QStringLiteral("counter-v1")},
             {QStringLiteral("plain_chunk_bytes"), options.plainChunkBytes}}},
        {QStringLiteral("cipher"), QStringLiteral("aes-256-gcm")},
        {QStringLiteral("kdf"),
         QJsonObject{{QStringLiteral("alg"), QStringLiteral("pbkdf2-hmac-sha256")},
                     {QStringLiteral("iterations"), options.iterations},
                     {QStringLiteral("salt_b64"), QString::fromLatin1(options.salt.toBase64())}}},
        {QStringLiteral("media"), QJsonObject{{QStringLiteral("len"), mediaLength},
                                              {QStringLiteral("mime"), options.mime},
                                              {QStringLiteral("sha256"), mediaSha256}}},
        {QStringLiteral("v"), 2}};
    if (options.proof)
        meta.insert(QStringLiteral("proof"), *options.proof);
    QByteArray bytes = QJsonDocument(meta).toJson(QJsonDocument::Compact);
    // The space goes in after serialisation, so the stored bytes, and the digest the frames bind,
    // are the non-canonical ones.
    if (options.nonCanonicalMeta)
        bytes.insert(1, ' ');
    return bytes;
}

QByteArray headerFor(const QByteArray &metaBytes) {
    // The header is the 8-byte magic, version 2 as a big-endian u16 and the meta length as a
    // big-endian u32, 14 bytes in all, then the meta itself.
    QByteArray header("QVNPROOF", 8);
    char number[4];
    qToBigEndian<quint16>(2, number);
    header.append(number, 2);
    qToBigEndian<quint32>(quint32(metaBytes.size()), number);
    header.append(number, 4);
    return header + metaBytes;
}

// Everything a package's frames depend on.
struct FramePlan {
    qint64 chunkCount = 0;
    qint64 plainChunkBytes = 0;
    qint64 mediaLength = 0;
    QByteArray metaDigest;

    // Chunk 0 is the metadata at offset 0, and media chunk i starts i - 1 chunks in. For example,
    // with 2.5 MiB in 1 MiB chunks, chunk 3 starts at 2097152 and spanOf gives min(1048576,
    // 524288) = 524288.
    qint64 offsetOf(qint64 index) const { return index == 0 ? 0 : plainChunkBytes * (index - 1); }
    qint64 spanOf(qint64 index) const {
        return std::min(plainChunkBytes, mediaLength - offsetOf(index));
    }
};

FramePlan planFor(qint64 mediaLength, const QByteArray &metaBytes, const V2SealOptions &options) {
    return FramePlan{chunkCountFor(mediaLength, options.plainChunkBytes), options.plainChunkBytes,
                     mediaLength, sha256(metaBytes)};
}

// The 63 bytes of authenticated data of chunk `index`: magic, version 2, the
// chunk's index, the chunk count, its kind (0 metadata, 1 media), its plain
// offset and length, and the meta's SHA-256.
QByteArray aadFor(const FramePlan &plan, qint64 index, qint64 plainLength) {
    // The fields take 8 + 2 + 4 + 4 + 1 + 8 + 4 = 31 bytes, and the 32-byte meta digest makes the
    // 63. For chunk 0 the length is that of the sealed metadata.
    QByteArray aad("QVNPROOF", 8);
    char number[8];
    qToBigEndian<quint16>(2, number);
    aad.append(number, 2);
    qToBigEndian<quint32>(quint32(index), number);
    aad.append(number, 4);
    qToBigEndian<quint32>(quint32(plan.chunkCount), number);
    aad.append(number, 4);
    aad.append(char(index == 0 ? 0 : 1));
    qToBigEndian<quint64>(quint64(plan.offsetOf(index)), number);
    aad.append(number, 8);
    qToBigEndian<quint32>(quint32(plainLength), number);
    aad.append(number, 4);
    return aad + plan.metaDigest;
}

// Four zero bytes, then the chunk index as a 64-bit big-endian number.
QByteArray counterNonce(qint64 index) {
    // Chunk 3 gets eleven zero bytes then 0x03, so distinct indexes give distinct nonces under one
    // key.
    QByteArray nonce(12, '\0');
    qToBigEndian<quint64>(quint64(index), nonce.data() + 4);
    return nonce;
}

void sealChunk(const QByteArray &key, const FramePlan &plan, qint64 index, QByteArrayView plaintext,
               const V2SealOptions &options, QByteArray &frame) {
    sealFrame(key, counterNonce(index), aadFor(plan, index, plaintext.size()), plaintext, frame);
    // The flip needs at least one ciphertext byte, so an empty chunk is left intact. editFrame
    // runs after the flip and sees the flipped frame.
    if (options.flipCiphertextByteInChunk == index && frame.size() > 32)
        frame[frame.size() - 1] ^= 0x01;
    if (options.editFrame)
        options.editFrame(index, frame);
}

} // namespace

QByteArray deriveV2Key(const V2SealOptions &options) {
    QByteArray key(32, Qt::Uninitialized);
    const QByteArray password = options.password.toUtf8();
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(options.salt.constData()),
                          int(options.salt.size()), int(std::max<qint64>(1, options.iterations)),
                          EVP_sha256(), 32, reinterpret_cast<unsigned char *>(key.data())) != 1)
        die("PBKDF2 failed");
    return key;
}

QByteArray sealV2Frame(const QByteArray &key, const QByteArray &nonce, const QByteArray &aad,
                       const QByteArray &plaintext) {
    QByteArray frame;
    sealFrame(key, nonce, aad, plaintext, frame);
    return frame;
}

namespace {

bool bothWithin(const std::pair<qint64, qint64> &indexes, qint64 count) {
    return indexes.first >= 0 && indexes.first < count && indexes.second >= 0 &&
           indexes.second < count;
}

} // namespace

SealedV2 sealV2(const QByteArray &media, const V2SealOptions &options) {
    SealedV2 sealed;
    sealed.media = media;
    sealed.key = deriveV2Key(options);
    // A mediaSha256 option replaces the computed fingerprint in the meta, while the real media is
    // still what gets sealed.
    sealed.metaBytes = metaBytesFor(
        media.size(), options.mediaSha256.value_or(QString::fromLatin1(sha256(media).toHex())),
        options);
    const FramePlan plan = planFor(media.size(), sealed.metaBytes, options);
    QList<QByteArray> frames;
    // Frames are sealed for their true positions first. A later swap moves them without resealing,
    // so each keeps the nonce and authenticated data of its original index.
    for (qint64 index = 0; index < plan.chunkCount; ++index) {
        const QByteArrayView plaintext =
            index == 0 ? QByteArrayView(options.sealedMetadata)
                       : QByteArrayView(media).sliced(plan.offsetOf(index), plan.spanOf(index));
        QByteArray frame;
        sealChunk(sealed.key, plan, index, plaintext, options, frame);
        frames.append(frame);
    }
    if (options.swapFrames && bothWithin(*options.swapFrames, frames.size()))
        frames.swapItemsAt(options.swapFrames->first, options.swapFrames->second);
    sealed.bytes = headerFor(sealed.metaBytes);
    for (const QByteArray &frame : frames)
        sealed.bytes.append(frame);
    sealed.bytes.append(options.trailingBytes);
    return sealed;
}

namespace {

// A fixed pseudo-random block (xorshift64, fixed seed), made once.
const QByteArray &randomBlock() {
    static const QByteArray block = [] {
        // The block is 1 MiB, a multiple of 8, so the loop fills every byte. The xorshift state is
        // copied in the host's byte order.
        QByteArray bytes(1048576, Qt::Uninitialized);
        quint64 state = 0x9E3779B97F4A7C15ull;
        for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            std::memcpy(bytes.data() + i, &state, 8);
        }
        return bytes;
    }();
    return block;
}

// Generated media chunk `index` (1-based, as in the package) of `span` bytes.
void fillGeneratedChunk(qint64 index, qint64 span, QByteArray &chunk) {
    chunk.resize(span);
    std::memcpy(chunk.data(), randomBlock().constData(),
                size_t(std::min<qint64>(span, randomBlock().size())));
    // For spans longer than 1 MiB the block repeats. The first bytes, up to 8, are then
    // overwritten with the index, so chunks of equal span still differ.
    for (qint64 at = randomBlock().size(); at < span; at += randomBlock().size())
        std::memcpy(chunk.data() + at, randomBlock().constData(),
                    size_t(std::min<qint64>(span - at, randomBlock().size())));
    quint64 stamp = quint64(index);
    std::memcpy(chunk.data(), &stamp, size_t(std::min<qint64>(span, 8)));
}

} // namespace

QByteArray generatedMedia(qint64 length, qint64 plainChunkBytes) {
    QByteArray media;
    media.reserve(length);
    QByteArray chunk;
    // This uses the same indexes and spans as the sealer's chunks, so with matching
    // plainChunkBytes it yields exactly the bytes sealV2ToFile seals.
    for (qint64 index = 1, at = 0; at < length; ++index, at += plainChunkBytes) {
        fillGeneratedChunk(index, std::min(plainChunkBytes, length - at), chunk);
        media.append(chunk);
    }
    return media;
}

SealedV2File sealV2ToFile(const QString &path, qint64 mediaLength, const V2SealOptions &options) {
    SealedV2File result;
    result.key = deriveV2Key(options);
    QByteArray chunk;
    {
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        if (!ctx || EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) != 1)
            die("SHA-256");
        // The first pass only hashes, because the meta, and with it every frame's authenticated
        // data, needs the fingerprint before anything is written. The second pass regenerates the
        // same chunks.
        for (qint64 index = 1, at = 0; at < mediaLength; ++index, at += options.plainChunkBytes) {
            fillGeneratedChunk(index, std::min(options.plainChunkBytes, mediaLength - at), chunk);
            EVP_DigestUpdate(ctx, chunk.constData(), size_t(chunk.size()));
        }
        unsigned char digest[32];
        EVP_DigestFinal_ex(ctx, digest, nullptr);
        EVP_MD_CTX_free(ctx);
        result.mediaSha256 =
            QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), 32).toHex());
    }
    const QByteArray metaBytes =
        metaBytesFor(mediaLength, options.mediaSha256.value_or(result.mediaSha256), options);
    const FramePlan plan = planFor(mediaLength, metaBytes, options);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        die("cannot create the package file");
    // A short write aborts the process, as do a failed open and a failed flush.
    auto put = [&file](const QByteArray &bytes) {
        if (file.write(bytes) != bytes.size())
            die("cannot write the package file");
    };
    put(headerFor(metaBytes));
    QByteArray frame;
    // Frames are written in order as they are sealed; swapFrames plays no part here.
    for (qint64 index = 0; index < plan.chunkCount; ++index) {
        if (index == 0) {
            sealChunk(result.key, plan, 0, options.sealedMetadata, options, frame);
        } else {
            fillGeneratedChunk(index, plan.spanOf(index), chunk);
            sealChunk(result.key, plan, index, chunk, options, frame);
        }
        put(frame);
    }
    put(options.trailingBytes);
    if (!file.flush())
        die("cannot flush the package file");
    return result;
}

} // namespace qvn::test
