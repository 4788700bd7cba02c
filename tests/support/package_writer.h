#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

class QTemporaryDir;

namespace qvn::test {

// Container bytes for tests: the 14-byte header, the meta text and the body, laid
// out exactly as a package file. Nothing here checks that the parts make sense,
// so malformed packages are as easy to write as valid ones.

// Magic, version and meta length as given, then the meta text and the body.
QByteArray containerBytes(quint16 version, const QByteArray &metaText, const QByteArray &body = {});
// The same with the meta object written as compact JSON.
QByteArray containerBytes(quint16 version, const QJsonObject &meta, const QByteArray &body = {});
// A header alone with any magic (padded or cut to 8 bytes), version and declared
// meta length, for cases where the header lies about what follows.
QByteArray headerBytes(const QByteArray &magic, quint16 version, quint32 declaredMetaLength);

// SHA-256 of `bytes` as 64 lower-case hexadecimal digits, as packages write it.
QString sha256Hex(QByteArrayView bytes);
// A fingerprint of 64 lower-case hexadecimal digits (SHA-256 of "sample media").
QString sampleFingerprint();

// The manifest map of a typical proof record. Set fields directly or chain the
// setters: SampleManifest().withCapturedAt("2024-03-05T08:08:09+01:00").json()
struct SampleManifest {
    QString mediaSha256 = sampleFingerprint();
    qint64 mediaLength = 1234;
    QString mime = QStringLiteral("image/jpeg");
    QString capturedAt = QStringLiteral("2024-03-05T07:08:09Z");
    QString ownerAddress = QStringLiteral("0xDB66752900eFe41310E886b2f0d2EBbc48D2a68C");

    SampleManifest &withSha256(const QString &value);
    SampleManifest &withLength(qint64 value);
    SampleManifest &withMime(const QString &value);
    SampleManifest &withCapturedAt(const QString &value);
    SampleManifest &withOwner(const QString &value);
    QJsonObject json() const;
};
QJsonObject sampleManifest(const SampleManifest &fields = {});

// A typical proof record map: the manifest, a manifest hash and an owner signature
// (neither of them real), nothing optional.
QJsonObject sampleProofRecord(const QJsonObject &manifest = sampleManifest());

// The chunking entry of a version-2 meta with a matching chunk count.
QJsonObject sampleChunking(qint64 mediaLength, qint64 plainChunkBytes);

// A typical valid meta: `v`, `cipher`, `kdf` and `media`, the proof record map when
// given, and for version 2 (plainChunkBytes set) `v` 2 with a matching chunking.
// Set fields directly or chain the setters: SampleMeta().withLength(10).chunked(4).json()
struct SampleMeta {
    qint64 mediaLength = 1234;
    QString mime = QStringLiteral("image/jpeg");
    QString sha256 = sampleFingerprint();
    std::optional<QJsonObject> proof;
    std::optional<qint64> plainChunkBytes;

    SampleMeta &withLength(qint64 value);
    SampleMeta &withMime(const QString &value);
    SampleMeta &withSha256(const QString &value);
    SampleMeta &withProof(const QJsonObject &record);
    SampleMeta &chunked(qint64 plainChunkBytesValue);
    QJsonObject json() const;
};
QJsonObject sampleMeta(const SampleMeta &fields = {});

// `object` with `key` set to `value`, and `object` without `key`: for editing
// sample maps in one expression.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value);
QJsonObject without(QJsonObject object, const QString &key);

// Writes `bytes` to `name` inside `dir` and returns the file's path; aborts the test
// process if the file cannot be written.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

} // namespace qvn::test
