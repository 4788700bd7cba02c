#pragma once

#include "verifier/domain/export/proof_package_reader.h"

#include <QString>

namespace qvn {

class AesGcmDecryptor;
struct ProofSealedInner;

// Version 1: one AES-256-GCM body (nonce | tag | ciphertext) opened through
// the ArchiveEncryptionHandler, holding the sealed envelope: metadata length
// (u32 BE), metadata JSON, media. Where the handler can, the body is decrypted
// a chunk at a time: the envelope's length field and metadata are kept as
// they pass and the media behind them goes to a MediaPipeline (fingerprint,
// then the sink), so memory does not grow with the media. A handler that opens
// whole bodies only gets the body in one piece.
//
// The failures are those of opening the whole body and then decoding its
// envelope, in that order: nothing decrypted is trusted before the tag has
// verified, so a malformed envelope is only reported once the body opened.
// The media's fingerprint is returned, not judged: the caller compares it with
// the one it previewed. Failures of the sink are held back until commit (the
// media is written only after the checks).
class ProofV1Reader final : public ProofPackageReader {
public:
    static constexpr qint64 chunkBytes = 1048576;

    // `mime` and `mediaLength` as the package's meta records them.
    ProofV1Reader(QString mime, qint64 mediaLength, PackageSource &source,
                  const ArchiveEncryptionHandler &handler)
        : m_mime(std::move(mime)), m_mediaLength(mediaLength), m_source(source),
          m_handler(handler) {}

    std::unique_ptr<MediaSink> sinkFrom(const MediaSink::Factory &make) const override;
    // Raises PasswordError when the body does not open (wrong key or damaged
    // body; FormatError "Proof package is truncated." when the body is too short
    // for the recorded media), then FormatError for a malformed envelope and
    // TypeMismatchError for metadata keys of the wrong type, CancelledError
    // between chunks. Reports media bytes done out of the total to `control`.
    OpenedPackage open(QByteArrayView key, MediaSink &sink, const UnlockControl *control) override;

private:
    OpenedPackage _open(QByteArrayView key, MediaSink &sink, const UnlockControl *control);
    OpenedPackage _openWhole(QByteArray body, QByteArrayView key, MediaSink &sink);
    OpenedPackage _openStreaming(AesGcmDecryptor &cipher, const QByteArray &tag, MediaSink &sink,
                                 const UnlockControl *control);
    OpenedPackage _opened(const ProofSealedInner &inner, const QString &mediaSha256) const;

    QString m_mime;
    qint64 m_mediaLength;
    PackageSource &m_source;
    const ArchiveEncryptionHandler &m_handler;
};

} // namespace qvn
