/*
 * Builds package bytes and JSON maps for tests. headerBytes lays out an 8-byte magic, a big-endian
 * 16-bit version and a big-endian 32-bit meta length, and containerBytes appends the meta text and
 * the body to that header. SampleManifest and SampleMeta hold defaults that chained setters
 * change, and their json() passes them to sampleManifest or sampleMeta, which build the maps.
 * sampleMeta adds a chunking entry from sampleChunking only when a chunk size is set. with and
 * without edit copies of maps, and writeFile stores results in a temporary directory.
 */
#include "support/package_writer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>

namespace qvn::test {

// The header is always 8 + 2 + 4 = 14 bytes. A magic "AB" gets six NUL bytes appended, and a
// 10-byte magic is cut to its first 8 bytes.
QByteArray headerBytes(const QByteArray &magic, quint16 version, quint32 declaredMetaLength) {
    QByteArray header = magic.left(8);
    header.append(8 - header.size(), '\0');
    // One 4-byte buffer serves both numbers; only its first 2 bytes are appended for the 16-bit
    // version.
    char number[4];
    qToBigEndian(version, number);
    header.append(number, 2);
    qToBigEndian(declaredMetaLength, number);
    header.append(number, 4);
    return header;
}

// The declared length is the byte size of metaText, so this header always matches its meta. A
// header that disagrees with the meta needs headerBytes directly.
QByteArray containerBytes(quint16 version, const QByteArray &metaText, const QByteArray &body) {
    return headerBytes("QVNPROOF", version, quint32(metaText.size())) + metaText + body;
}

// The declared length counts the bytes of the compact JSON, not of any indented form.
QByteArray containerBytes(quint16 version, const QJsonObject &meta, const QByteArray &body) {
    return containerBytes(version, QJsonDocument(meta).toJson(QJsonDocument::Compact), body);
}

// toHex writes lower-case digits, so the result is always 64 characters.
QString sha256Hex(QByteArrayView bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString sampleFingerprint() {
    return sha256Hex("sample media");
}

SampleManifest &SampleManifest::withSha256(const QString &value) {
    mediaSha256 = value;
    return *this;
}
SampleManifest &SampleManifest::withLength(qint64 value) {
    mediaLength = value;
    return *this;
}
SampleManifest &SampleManifest::withMime(const QString &value) {
    mime = value;
    return *this;
}
SampleManifest &SampleManifest::withCapturedAt(const QString &value) {
    capturedAt = value;
    return *this;
}
SampleManifest &SampleManifest::withOwner(const QString &value) {
    ownerAddress = value;
    return *this;
}
QJsonObject SampleManifest::json() const {
    return sampleManifest(*this);
}

// `v` is 1 whatever the fields hold. The length goes in as a JSON number.
QJsonObject sampleManifest(const SampleManifest &fields) {
    return QJsonObject{
        {QStringLiteral("v"), 1},
        {QStringLiteral("media_sha256"), fields.mediaSha256},
        {QStringLiteral("media_len"), fields.mediaLength},
        {QStringLiteral("mime"), fields.mime},
        {QStringLiteral("captured_at"), fields.capturedAt},
        {QStringLiteral("owner_address"), fields.ownerAddress},
    };
}

QJsonObject sampleProofRecord(const QJsonObject &manifest) {
    return QJsonObject{
        {QStringLiteral("manifest"), manifest},
        {QStringLiteral("manifest_hash"), QString(64, QLatin1Char('a'))},
        {QStringLiteral("owner_signature"), QStringLiteral("0x") + QString(130, QLatin1Char('b'))},
    };
}

// Ceiling division. For mediaLength 10 and plainChunkBytes 4, (10 + 3) / 4 gives 3 media chunks
// and `chunks` 4; for an empty medium it gives 0 and `chunks` 1.
QJsonObject sampleChunking(qint64 mediaLength, qint64 plainChunkBytes) {
    const qint64 mediaChunks = (mediaLength + plainChunkBytes - 1) / plainChunkBytes;
    return QJsonObject{
        {QStringLiteral("aad"), QStringLiteral("qvnproof-v2-aad")},
        {QStringLiteral("chunks"), mediaChunks + 1},
        {QStringLiteral("nonce"), QStringLiteral("counter-v1")},
        {QStringLiteral("plain_chunk_bytes"), plainChunkBytes},
    };
}

SampleMeta &SampleMeta::withLength(qint64 value) {
    mediaLength = value;
    return *this;
}
SampleMeta &SampleMeta::withMime(const QString &value) {
    mime = value;
    return *this;
}
SampleMeta &SampleMeta::withSha256(const QString &value) {
    sha256 = value;
    return *this;
}
SampleMeta &SampleMeta::withProof(const QJsonObject &record) {
    proof = record;
    return *this;
}
SampleMeta &SampleMeta::chunked(qint64 plainChunkBytesValue) {
    plainChunkBytes = plainChunkBytesValue;
    return *this;
}
QJsonObject SampleMeta::json() const {
    return sampleMeta(*this);
}

// Both helpers take the map by value, so the caller's map stays unchanged.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value) {
    object.insert(key, value);
    return object;
}

QJsonObject without(QJsonObject object, const QString &key) {
    object.remove(key);
    return object;
}

// `v` is 2 exactly when plainChunkBytes holds a value, and the chunking entry below is added under
// the same test.
QJsonObject sampleMeta(const SampleMeta &fields) {
    QJsonObject meta{
        {QStringLiteral("v"), fields.plainChunkBytes ? 2 : 1},
        {QStringLiteral("cipher"), QStringLiteral("aes-256-gcm")},
        {QStringLiteral("kdf"),
         QJsonObject{{QStringLiteral("alg"), QStringLiteral("pbkdf2-hmac-sha256")},
                     {QStringLiteral("iterations"), 1000},
                     {QStringLiteral("salt_b64"), QStringLiteral("qdEV4EDIMK0JzJatGEb6Ng==")}}},
        {QStringLiteral("media"), QJsonObject{{QStringLiteral("len"), fields.mediaLength},
                                              {QStringLiteral("mime"), fields.mime},
                                              {QStringLiteral("sha256"), fields.sha256}}},
    };
    // Without a proof the map has no `proof` key at all, rather than a null one.
    if (fields.proof)
        meta.insert(QStringLiteral("proof"), *fields.proof);
    if (fields.plainChunkBytes)
        meta.insert(QStringLiteral("chunking"),
                    sampleChunking(fields.mediaLength, *fields.plainChunkBytes));
    return meta;
}

// Truncate replaces any earlier file of the same name. A short write counts as a failure, and
// aborting stops the test instead of letting it read a partial file.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        std::abort();
    }
    return path;
}

} // namespace qvn::test
