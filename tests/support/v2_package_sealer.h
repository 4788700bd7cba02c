#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace qvn::test {

// Seals version-2 packages for tests, independently of the viewer's own code
// apart from the meta record (canonical meta through ProofContainerMeta) and
// ProofV2Codec::aadFor. Valid packages by default; the options damage them in
// the ways the unlock must notice.
struct V2SealOptions {
    QString password = QStringLiteral("correct horse battery staple");
    qint64 iterations = 1; // low, so tests stay fast
    QByteArray salt = QByteArrayLiteral("qvn-v2-test-salt");
    qint64 plainChunkBytes = 1048576;
    QString mime = QStringLiteral("video/mp4");
    // The plaintext of chunk 0 exactly as sealed (any bytes, valid JSON or not).
    QByteArray sealedMetadata = QByteArrayLiteral(R"({"download_name":"clip.mp4","title":"Clip"})");
    std::optional<QJsonObject> proof;
    // The fingerprint written into the meta; the media's SHA-256 when absent.
    std::optional<QString> mediaSha256;

    // Damage, applied in this order after sealing.
    std::optional<qint64> flipCiphertextByteInChunk; // flips the last ciphertext byte of frame i
    std::optional<std::pair<qint64, qint64>> swapFrames; // ignored unless both frames exist
    bool nonCanonicalMeta =
        false;                // a space after the meta's "{"; chunks still bind the stored bytes
    QByteArray trailingBytes; // appended after the last frame
    // Last word on each encoded frame (length, nonce, tag, ciphertext), by chunk index.
    std::function<void(qint64 index, QByteArray &frame)> editFrame;
};

struct SealedV2 {
    QByteArray bytes;     // the whole package
    QByteArray key;       // the derived 32-byte key
    QByteArray metaBytes; // the meta as stored
    QByteArray media;     // the media that was sealed
};

// PBKDF2-HMAC-SHA256 of the options' password, salt and iterations.
QByteArray deriveV2Key(const V2SealOptions &options);

// AES-256-GCM: one frame, L | nonce | tag | ciphertext.
QByteArray sealV2Frame(const QByteArray &key, const QByteArray &nonce, const QByteArray &aad,
                       const QByteArray &plaintext);

SealedV2 sealV2(const QByteArray &media, const V2SealOptions &options = {});

// Generated media for large packages: chunk by chunk from a fixed random block,
// each chunk stamped with its index so that no two are alike.
QByteArray generatedMedia(qint64 length, qint64 plainChunkBytes);

// Seals `mediaLength` bytes of generated media straight into a file (nothing of
// the media is held beyond one chunk), with the damage options that apply to
// single frames (flip, editFrame) and trailing bytes. Returns the key and the
// media's fingerprint. Aborts the test process if the file cannot be written.
struct SealedV2File {
    QByteArray key;
    QString mediaSha256;
};
SealedV2File sealV2ToFile(const QString &path, qint64 mediaLength,
                          const V2SealOptions &options = {});

} // namespace qvn::test
