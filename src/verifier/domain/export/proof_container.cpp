/*
 * Reads and writes proof packages: an 8-byte magic, a big-endian 16-bit version, a big-endian
 * 32-bit meta length, that many bytes of JSON meta, then the body. `decode` checks the header
 * (checkHeader), parses the meta strictly, builds the meta objects through their `fromJson`
 * methods, checks the header version against the meta, and keeps everything after the meta as the
 * body. `encode` goes the other way: the meta is written as canonical JSON, so equal meta always
 * yields equal bytes. Version 2 packages carry a chunking entry whose count must follow from the
 * media length.
 */
#include "verifier/domain/export/proof_container.h"

#include "verifier/base/errors.h"
#include "verifier/domain/json_value_reader.h"
#include "verifier/domain/proof/canonical_json.h"
#include "verifier/domain/proof/proof_manifest.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace qvn {

namespace {

// Upper bound for `plain_chunk_bytes` in `validate`; a larger chunk size is rejected as
// unsupported.
constexpr qint64 maxPlainChunkBytes = 1048576; // 1 MiB
// `validate` requires the meta's `nonce` and `aad` texts to equal these exactly; any other text,
// or none, is unsupported.
const QLatin1String chunkNonceScheme("counter-v1");
const QLatin1String chunkAadScheme("qvnproof-v2-aad");

// Header checks of decoding: size, magic, version and meta length, in this order.
// Returns the meta length.
ProofContainerHeader checkHeader(const QByteArray &bytes) {
    if (bytes.size() < ProofContainer::headerLength)
        throw FormatError(QStringLiteral("File is too small to be a QuorvaneCam proof package."));
    // Safe to read now: the size check above guarantees at least `headerLength` bytes for the
    // magic, version and length fields.
    const ProofContainerHeader header = ProofContainerHeader::read(bytes);
    if (!header.hasMagic)
        throw FormatError(
            QStringLiteral("Not a QuorvaneCam proof package (missing QVNPROOF header)."));
    if (header.version != 1 && header.version != 2)
        throw FormatError(
            QStringLiteral("Unsupported proof package version %1.").arg(header.version));
    // The meta must fit wholly after the header; the body may be empty.
    if (ProofContainer::headerLength + header.metaLength > bytes.size())
        throw FormatError(QStringLiteral("Proof package header is truncated."));
    return header;
}

// The header version must agree with the meta: version 2 needs meta `v` 2 and a
// valid chunking entry, version 1 needs `v` 1 and no chunking.
void checkVersionAgainstMeta(int version, const ProofContainerMeta &meta) {
    // `fromJson` already rejects `v` of 2 or more without chunking, but a `v` 1 meta that carries
    // chunking passes it and is refused here.
    if (version == 2 && meta.v == 2 && meta.chunking) {
        meta.chunking->validate(meta.media.len);
        return;
    }
    if (version == 1 && meta.v == 1 && !meta.chunking)
        return;
    throw FormatError(QStringLiteral("Proof package version does not match its meta."));
}

// Most significant byte first; the overload is chosen by the argument's type, so callers cast to
// pick a 2- or 4-byte field.
void appendBigEndian(QByteArray &out, quint16 value) {
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void appendBigEndian(QByteArray &out, quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

// --- ProofContainerKdf -------------------------------------------------------

ProofContainerKdf ProofContainerKdf::fromJson(const QJsonObject &json) {
    ProofContainerKdf kdf;
    // A missing `alg` falls back to PBKDF2-HMAC-SHA256; iterations and salt have no default.
    kdf.alg = json::textOr(json, QStringLiteral("alg"), QStringLiteral("pbkdf2-hmac-sha256"));
    kdf.iterations = json::requireInteger(json, QStringLiteral("iterations"));
    kdf.salt_b64 = json::requireText(json, QStringLiteral("salt_b64"));
    return kdf;
}

QJsonObject ProofContainerKdf::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("alg"), alg);
    json.insert(QStringLiteral("iterations"), iterations);
    json.insert(QStringLiteral("salt_b64"), salt_b64);
    return json;
}

// --- ProofContainerMedia -----------------------------------------------------

ProofContainerMedia ProofContainerMedia::fromJson(const QJsonObject &json) {
    ProofContainerMedia media;
    media.len = json::requireInteger(json, QStringLiteral("len"));
    media.mime = json::requireText(json, QStringLiteral("mime"));
    media.sha256 = json::requireText(json, QStringLiteral("sha256"));
    return media;
}

QJsonObject ProofContainerMedia::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("len"), len);
    json.insert(QStringLiteral("mime"), mime);
    // `fromJson` keeps the hash text as read; only the output passes through normalizeHex64.
    json.insert(QStringLiteral("sha256"), normalizeHex64(sha256));
    return json;
}

// --- ProofContainerChunking --------------------------------------------------

ProofContainerChunking ProofContainerChunking::fromJson(const QJsonObject &json) {
    ProofContainerChunking chunking;
    // Missing `aad` or `nonce` become empty texts, which `validate` then refuses because they
    // match neither scheme name.
    chunking.aad = json::textOr(json, QStringLiteral("aad"), QString());
    chunking.chunks = json::requireInteger(json, QStringLiteral("chunks"));
    chunking.nonce = json::textOr(json, QStringLiteral("nonce"), QString());
    chunking.plain_chunk_bytes = json::requireInteger(json, QStringLiteral("plain_chunk_bytes"));
    return chunking;
}

QJsonObject ProofContainerChunking::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("aad"), aad);
    json.insert(QStringLiteral("chunks"), chunks);
    json.insert(QStringLiteral("nonce"), nonce);
    json.insert(QStringLiteral("plain_chunk_bytes"), plain_chunk_bytes);
    return json;
}

// Checks run in order: scheme names, then chunk size, then chunk count. Example: media of
// 2,500,000 bytes with 1,048,576-byte chunks gives 2 full chunks plus a remainder, so 3, and
// chunkCountFor adds one: `chunks` must be 4.
void ProofContainerChunking::validate(qint64 mediaLength) const {
    if (nonce != chunkNonceScheme || aad != chunkAadScheme)
        throw FormatError(QStringLiteral("Unsupported chunked proof mode."));
    if (plain_chunk_bytes < 1 || plain_chunk_bytes > maxPlainChunkBytes)
        throw FormatError(QStringLiteral("Unsupported plain chunk size."));
    // A media length without a chunk count (negative, or one too large to count)
    // cannot match any `chunks` value.
    const QString mismatch = QStringLiteral("Chunk count does not match the media length.");
    qint64 expected = 0;
    try {
        // A negative length turns into the same format error as a wrong count, so callers see only
        // FormatError from validation.
        expected = ProofContainer::chunkCountFor(mediaLength, plain_chunk_bytes);
    } catch (const InvalidArgumentError &) {
        throw FormatError(mismatch);
    }
    if (chunks < 1 || chunks != expected)
        throw FormatError(mismatch);
}

// --- ProofContainerMeta ------------------------------------------------------

ProofContainerMeta ProofContainerMeta::fromJson(const QJsonObject &json) {
    const QJsonValue kdfValue = json.value(QStringLiteral("kdf"));
    const QJsonValue mediaValue = json.value(QStringLiteral("media"));
    // Both are checked before anything else is read, so a meta lacking either fails with this
    // message rather than a field error.
    if (!kdfValue.isObject() || !mediaValue.isObject())
        throw FormatError(QStringLiteral("Proof package meta is missing kdf or media."));
    const QJsonValue proofValue = json.value(QStringLiteral("proof"));
    ProofContainerMeta meta;
    // An absent `v` means version 1, the unchunked layout.
    meta.v = json::integerOr(json, QStringLiteral("v"), 1);
    const QJsonValue chunkingValue = json.value(QStringLiteral("chunking"));
    if (chunkingValue.isObject())
        meta.chunking = ProofContainerChunking::fromJson(chunkingValue.toObject());
    if (meta.v >= 2 && !meta.chunking)
        throw FormatError(QStringLiteral("Chunked proof package is missing chunking."));
    meta.cipher = json::textOr(json, QStringLiteral("cipher"), QStringLiteral("aes-256-gcm"));
    meta.kdf = ProofContainerKdf::fromJson(kdfValue.toObject());
    meta.media = ProofContainerMedia::fromJson(mediaValue.toObject());
    if (proofValue.isObject())
        meta.proof = proofValue.toObject();
    return meta;
}

QJsonObject ProofContainerMeta::toJson() const {
    QJsonObject json;
    if (chunking)
        json.insert(QStringLiteral("chunking"), chunking->toJson());
    json.insert(QStringLiteral("cipher"), cipher);
    json.insert(QStringLiteral("kdf"), kdf.toJson());
    json.insert(QStringLiteral("media"), media.toJson());
    if (proof)
        json.insert(QStringLiteral("proof"), *proof);
    // Optional `chunking` and `proof` are written only when set; `v` always is, even when it is 1.
    json.insert(QStringLiteral("v"), v);
    return json;
}

QString ProofContainerMeta::toCanonicalJson() const {
    return canonicalizeJson(toJson());
}

// --- ProofContainer ----------------------------------------------------------

ProofContainerHeader ProofContainerHeader::read(QByteArrayView head) {
    // Bytes 0 to 7 are the magic, 8 and 9 the version, 10 to 13 the meta length, so `head` must
    // hold at least 14 bytes.
    return {std::memcmp(head.data(), ProofContainer::magic, 8) == 0,
            qFromBigEndian<quint16>(head.data() + 8), qFromBigEndian<quint32>(head.data() + 10)};
}

ProofContainer ProofContainer::decode(const QByteArray &bytes) {
    const auto [hasMagic, version, metaLength] = checkHeader(bytes);
    const QJsonValue parsed =
        json::parseStrictJson(QByteArrayView(bytes.constData() + headerLength, metaLength));
    if (!parsed.isObject())
        throw FormatError(QStringLiteral("Proof package meta is not an object."));
    ProofContainerMeta meta = ProofContainerMeta::fromJson(parsed.toObject());
    checkVersionAgainstMeta(version, meta);
    const qsizetype bodyOffset = headerLength + metaLength;
    // Everything after the meta, possibly nothing, becomes the body.
    return ProofContainer(std::move(meta), ByteSlice(bytes, bodyOffset, bytes.size() - bodyOffset),
                          version);
}

qint64 ProofContainer::chunkCountFor(qint64 mediaLength, qint64 plainChunkBytes) {
    if (mediaLength < 0)
        throw InvalidArgumentError(QStringLiteral("mediaLength"), QString::number(mediaLength),
                                   QStringLiteral("Must not be negative."));
    if (plainChunkBytes < 1)
        throw InvalidArgumentError(QStringLiteral("plainChunkBytes"),
                                   QString::number(plainChunkBytes),
                                   QStringLiteral("Must be at least 1."));
    // Empty media still counts one chunk, and the general path below adds one as well.
    if (mediaLength == 0)
        return 1;
    // ceil(mediaLength / plainChunkBytes) without the overflow of adding first.
    const qint64 mediaChunks =
        mediaLength / plainChunkBytes + (mediaLength % plainChunkBytes != 0 ? 1 : 0);
    // Only reachable with one-byte chunks and the largest length; adding one would then overflow.
    if (mediaChunks == std::numeric_limits<qint64>::max())
        throw InvalidArgumentError(QStringLiteral("mediaLength"), QString::number(mediaLength),
                                   QStringLiteral("Too many chunks to count."));
    return mediaChunks + 1;
}

QByteArray ProofContainer::encode() const {
    const QByteArray metaBytes = m_meta.toCanonicalJson().toUtf8();
    // The limit applies to the UTF-8 byte count, which is what the length field records, not to
    // the text's character count.
    if (metaBytes.size() > qsizetype(std::numeric_limits<quint32>::max()))
        throw InvalidArgumentError(QString(), QString::number(metaBytes.size()),
                                   QStringLiteral("Container meta exceeds uint32 length."));
    if (m_version == 2 && (m_meta.v != 2 || !m_meta.chunking))
        throw InvalidArgumentError(QString(), QString::number(m_version),
                                   QStringLiteral("Version 2 containers require chunking meta."));
    if (m_version != 1 && m_version != 2)
        throw InvalidArgumentError(
            QString(), QString::number(m_version),
            QStringLiteral("Unsupported proof package version %1.").arg(m_version));
    QByteArray out;
    out.reserve(headerLength + metaBytes.size() + m_body.size());
    out.append(magic, 8);
    // Header layout as `ProofContainerHeader::read` expects it: version at offset 8, meta length
    // at offset 10.
    appendBigEndian(out, quint16(m_version));
    appendBigEndian(out, quint32(metaBytes.size()));
    out.append(metaBytes);
    out.append(m_body.view());
    return out;
}

} // namespace qvn
