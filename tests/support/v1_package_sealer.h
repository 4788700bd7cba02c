#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace qvn::test {

// Seals version-1 packages for tests, independently of the viewer's own code: key
// by OpenSSL's PBKDF2, body by OpenSSL's AES-256-GCM, container by the package
// writer. Valid packages by default; the options damage them in the ways the
// unlock must notice.
struct V1SealOptions {
    QString password = QStringLiteral("correct horse battery staple");
    qint64 iterations = 2; // low, so tests stay fast
    QByteArray salt = QByteArrayLiteral("qvn-v1-test-salt");
    QByteArray nonce = QByteArrayLiteral("v1-nonce-12b");
    QString mime = QStringLiteral("image/jpeg");
    // The sealed metadata; GPS keys are written only when given.
    QString title = QStringLiteral("Harbour at dawn");
    QString description = QStringLiteral("Low tide, first light.");
    std::optional<QString> gpsLatitude;
    std::optional<QString> gpsLongitude;
    std::optional<QJsonObject> proof; // the proof record map, e.g. from the test signer

    // Damage.
    std::optional<QString> saltB64;         // the meta's salt text instead of the salt's Base64
    std::optional<QByteArray> metadataText; // the envelope's metadata bytes as given
    std::optional<QByteArray> envelope;     // the whole plaintext as given
    // Media sealed in place of the media, while the meta keeps the media's fingerprint.
    std::optional<QByteArray> replacementMedia;
    std::optional<qsizetype> flipBodyByte; // index into the sealed body (nonce | tag | ciphertext)
};

struct SealedV1 {
    QByteArray bytes;    // the whole package
    QByteArray body;     // the sealed body as stored
    QByteArray key;      // the derived 32-byte key
    QByteArray envelope; // the plaintext of the body
    QByteArray media;    // the media whose fingerprint the meta records
    QJsonObject meta;
};

// The sealed inner envelope: metadata length (u32 BE), metadata, media.
QByteArray v1Envelope(const QByteArray &metadataText, const QByteArray &media);

// The pieces a sealer needs: the PBKDF2 key of the options' password and salt,
// the sealed metadata text, and the container meta for media of that length
// and fingerprint.
QByteArray v1SealKey(const V1SealOptions &options);
QByteArray v1MetadataText(const V1SealOptions &options);
QJsonObject v1Meta(qint64 mediaLength, const QString &sha256, const V1SealOptions &options);

SealedV1 sealV1(const QByteArray &media, const V1SealOptions &options = {});

} // namespace qvn::test
