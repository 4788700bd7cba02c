/*
 * Builds version-1 test packages from a PBKDF2-HMAC-SHA256 key, a plaintext envelope of
 * length-prefixed metadata and media, an AES-GCM sealed body, and a container meta with the
 * media's length, fingerprint and KDF record. sealV1 runs these in order. Each damage option
 * replaces one piece or alters it after sealing. Every intermediate is returned so tests can check
 * the unlock against it.
 */
#include "support/v1_package_sealer.h"

#include "support/aes_gcm_sealer.h"
#include "support/package_writer.h"

#include <QJsonDocument>
#include <QtEndian>

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

namespace qvn::test {

// Iterations below 1 are raised to 1 here, while the meta records the option as given. A PBKDF2
// failure aborts the process.
QByteArray v1SealKey(const V1SealOptions &options) {
    const QByteArray password = options.password.toUtf8();
    QByteArray key(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(options.salt.constData()),
                          int(options.salt.size()), int(qMax<qint64>(options.iterations, 1)),
                          EVP_sha256(), 32, reinterpret_cast<unsigned char *>(key.data())) != 1) {
        std::fprintf(stderr, "PBKDF2 failed\n");
        std::abort();
    }
    return key;
}

// QJsonObject keeps its keys sorted, so the compact text lists description, then any GPS keys,
// then title.
QByteArray v1MetadataText(const V1SealOptions &options) {
    if (options.metadataText)
        return *options.metadataText;
    QJsonObject metadata{{QStringLiteral("title"), options.title},
                         {QStringLiteral("description"), options.description}};
    if (options.gpsLatitude)
        metadata.insert(QStringLiteral("gps_latitude"), *options.gpsLatitude);
    if (options.gpsLongitude)
        metadata.insert(QStringLiteral("gps_longitude"), *options.gpsLongitude);
    return QJsonDocument(metadata).toJson(QJsonDocument::Compact);
}

QJsonObject v1Meta(qint64 mediaLength, const QString &sha256, const V1SealOptions &options) {
    SampleMeta fields;
    fields.mediaLength = mediaLength;
    fields.mime = options.mime;
    fields.sha256 = sha256;
    fields.proof = options.proof;
    QJsonObject meta = sampleMeta(fields);
    meta.insert(
        QStringLiteral("kdf"),
        QJsonObject{{QStringLiteral("alg"), QStringLiteral("pbkdf2-hmac-sha256")},
                    {QStringLiteral("iterations"), options.iterations},
                    {QStringLiteral("salt_b64"),
                     options.saltB64.value_or(QString::fromLatin1(options.salt.toBase64()))}});
    return meta;
}

QByteArray v1Envelope(const QByteArray &metadataText, const QByteArray &media) {
    QByteArray length(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(metadataText.size()), length.data());
    return length + metadataText + media;
}

SealedV1 sealV1(const QByteArray &media, const V1SealOptions &options) {
    SealedV1 sealed;
    sealed.media = media;
    sealed.key = v1SealKey(options);
    // A whole-envelope override wins over both the metadata override and the replacement media.
    sealed.envelope = options.envelope.value_or(
        v1Envelope(v1MetadataText(options), options.replacementMedia.value_or(media)));
    sealed.body = sealV1Body(sealed.key, options.nonce, sealed.envelope);
    // The flip comes after sealing, so the stored body no longer matches what was sealed.
    if (options.flipBodyByte) {
        const qsizetype index = *options.flipBodyByte;
        sealed.body[index] = char(sealed.body.at(index) ^ 0x01);
    }
    // The meta describes the original media even when replacement media or a custom envelope was
    // sealed, so the two disagree.
    sealed.meta = v1Meta(media.size(), test::sha256Hex(media), options);
    sealed.bytes = containerBytes(1, sealed.meta, sealed.body);
    return sealed;
}

} // namespace qvn::test
