#pragma once

#include "verifier/domain/export/proof_container.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qvn {

class PackageSource;
class UnlockControl;

// The decoded sealed metadata chunk (chunk 0), with its defaults.
struct InnerMeta {
    static QString defaultDownloadName() { return QStringLiteral("quorvanecam_media.bin"); }

    QString title;
    QString description;
    QString downloadName = defaultDownloadName();
    std::optional<QString> gpsLatitude;
    std::optional<QString> gpsLongitude;
};

// Decodes the plaintext of chunk 0: a UTF-8 JSON object whose keys are all optional.
// Raises FormatError for text that is not a JSON object and
// TypeMismatchError for a title, description or download name that is not text.
InnerMeta decodeInnerMeta(QByteArrayView plaintext);

// The result of a version-2 unlock.
struct ProofV2Unlock {
    QString title;
    QString description;
    QString downloadName;
    std::optional<QByteArray> mediaBytes; // absent when the media went to a file
    std::optional<QString> gpsLatitude;
    std::optional<QString> gpsLongitude;
};

// Version-2 packages: a chain of independently authenticated AES-256-GCM chunks
// behind the container header (opened by ProofV2Reader). Stateless; every
// operation is synchronous and runs on the caller's (worker) thread.
class ProofV2Codec {
public:
    static constexpr qint64 maxChunkCiphertext = 1048576;
    static constexpr qint64 maxSealedMetadata = 65536;
    static constexpr qsizetype frameHeaderLength = 32;
    static constexpr qsizetype aadLength = 63;
    static constexpr quint8 metadataChunkKind = 0;
    static constexpr quint8 mediaChunkKind = 1;

    // The 63 bytes of authenticated data of one chunk. Raises InvalidArgumentError
    // "meta SHA-256 must be 32 bytes." for a digest of another length.
    static QByteArray aadFor(qint64 chunkCount, qint64 chunkIndex, quint8 chunkKind,
                             QByteArrayView metaSha256, qint64 plainLength, qint64 plainOffset);
    // The counter nonce of chunk `index`: four zero bytes, then the index as 64-bit big-endian.
    static QByteArray counterNonce(qint64 index);
    static QByteArray sha256Bytes(QByteArrayView bytes);

    // Unlocks a version-2 package given as bytes or as the path of its file
    // (exactly one of them, else InvalidArgumentError "Pass container bytes or a
    // container path."). Without `outputPath` the media is returned in
    // `mediaBytes`; with it, the media streams into a private (0600) file that
    // replaces `outputPath` only once every check has passed; on any failure no
    // file of this unlock remains. Raises PasswordError for a wrong key (the
    // sealed metadata chunk does not open), IntegrityError for damaged media or
    // media without the recorded fingerprint, FormatError for a malformed
    // package and CancelledError when `control` is cancelled; other failures
    // pass through.
    static ProofV2Unlock unlock(QByteArrayView key, const std::optional<QString> &outputPath,
                                const std::optional<QByteArray> &containerBytes,
                                const std::optional<QString> &containerPath,
                                const UnlockControl *control = nullptr);

private:
    struct Head;
    static Head _readHead(PackageSource &source, QByteArray &buffer);
};

} // namespace qvn
