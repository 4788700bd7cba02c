#include "verifier/domain/export/proof_v1_reader.h"

#include "verifier/base/errors.h"
#include "verifier/base/unlock_control.h"
#include "verifier/crypto/aes_gcm.h"
#include "verifier/crypto/aes_gcm_stream.h"
#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/crypto/crypto_error.h"
#include "verifier/crypto/sha256.h"
#include "verifier/domain/export/media_naming.h"
#include "verifier/domain/export/media_pipeline.h"
#include "verifier/domain/export/package_source.h"
#include "verifier/domain/export/proof_sealed_inner.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace qvn {
namespace {

constexpr qint64 lengthFieldSize = 4;
constexpr qint64 sealedHeadSize = AesGcm::nonceLength + AesGcm::tagLength;
constexpr qint64 smallestBodyWithoutMedia = sealedHeadSize + lengthFieldSize + 2; // "{}"

// Follows the envelope's plaintext as it is decrypted: keeps the length field
// and the metadata and tells where the media begins. An envelope found
// malformed on the way keeps only what decoding needs to give the same failure.
class EnvelopeSplitter {
public:
    explicit EnvelopeSplitter(qint64 plainLength) : m_plainLength(plainLength) {}

    // Takes the next plaintext piece; returns the offset in it where media starts
    // (the piece's size when it holds none to keep).
    qsizetype take(QByteArrayView piece) {
        qsizetype at = keep(piece, lengthFieldSize);
        if (!m_judged && m_head.size() == lengthFieldSize)
            judgeLength();
        if (m_metaLength >= 0)
            at += keep(piece.sliced(at), lengthFieldSize + m_metaLength);
        return keepsMedia() ? at : piece.size();
    }

    bool keepsMedia() const {
        return m_metaLength >= 0 && m_head.size() == lengthFieldSize + m_metaLength;
    }
    // The media's length once the metadata length is known to fit, else -1.
    qint64 mediaLength() const {
        return m_metaLength < 0 ? -1 : m_plainLength - lengthFieldSize - m_metaLength;
    }
    // The envelope without its media: what ProofSealedInner::decode judges.
    const QByteArray &head() const { return m_head; }

private:
    // Copies bytes of `piece` until the head holds `upTo` bytes; returns how many.
    qsizetype keep(QByteArrayView piece, qint64 upTo) {
        const qsizetype n = qsizetype(std::clamp<qint64>(upTo - m_head.size(), 0, piece.size()));
        m_head.append(piece.first(n));
        return n;
    }
    void judgeLength() {
        m_judged = true;
        const qint64 length = qFromBigEndian<quint32>(m_head.constData());
        if (lengthFieldSize + length > m_plainLength)
            return; // truncated: the four bytes alone fail decoding the same way
        // Bounded by the body actually read, not by the package's claim.
        m_metaLength = length;
        m_head.reserve(qsizetype(lengthFieldSize + length));
    }

    const qint64 m_plainLength;
    qint64 m_metaLength = -1;
    bool m_judged = false;
    QByteArray m_head;
};

// The next piece of the body, decrypted in place into `buffer`. Any failure of
// the opening is the password failure, as for a body opened whole.
void decryptNext(PackageSource &source, AesGcmDecryptor &cipher, qint64 count, char *buffer) {
    const char *bytes = source.read(count, buffer);
    if (!bytes)
        throw PasswordError();
    try {
        cipher.update(bytes, buffer, count);
    } catch (const CryptoError &) {
        throw PasswordError();
    }
}

} // namespace

std::unique_ptr<MediaSink> ProofV1Reader::sinkFrom(const MediaSink::Factory &make) const {
    return MediaSink::deferringFailures(make);
}

// A body that does not open is a wrong password or damage, which one tag
// cannot tell apart, unless it is shorter than the smallest body the meta's
// media length allows (nonce, tag, length field, "{}" and the media): then
// the package was certainly cut short.
OpenedPackage ProofV1Reader::open(QByteArrayView key, MediaSink &sink,
                                  const UnlockControl *control) {
    const qint64 bodyLength = m_source.remaining();
    try {
        return _open(key, sink, control);
    } catch (const PasswordError &) {
        if (m_mediaLength > bodyLength - smallestBodyWithoutMedia)
            throw FormatError(QStringLiteral("Proof package is truncated."));
        throw;
    }
}

OpenedPackage ProofV1Reader::_open(QByteArrayView key, MediaSink &sink,
                                   const UnlockControl *control) {
    char sealedHead[sealedHeadSize];
    const char *head =
        m_source.remaining() < sealedHeadSize ? nullptr : m_source.read(sealedHeadSize, sealedHead);
    if (!head)
        throw PasswordError();
    if (head != sealedHead)
        std::memcpy(sealedHead, head, sealedHeadSize);
    const QByteArrayView nonce(sealedHead, AesGcm::nonceLength);
    std::unique_ptr<AesGcmDecryptor> cipher;
    try {
        cipher = m_handler.streamingDecryptor(key, nonce);
    } catch (const CryptoError &) {
        throw PasswordError();
    }
    if (!cipher)
        return _openWhole(QByteArray(sealedHead, sealedHeadSize), key, sink);
    return _openStreaming(*cipher, QByteArray(sealedHead + AesGcm::nonceLength, AesGcm::tagLength),
                          sink, control);
}

OpenedPackage ProofV1Reader::_openStreaming(AesGcmDecryptor &cipher, const QByteArray &tag,
                                            MediaSink &sink, const UnlockControl *control) {
    const qint64 plainLength = m_source.remaining();
    EnvelopeSplitter envelope(plainLength);
    MediaPipeline pipeline(MediaPipeline::writingTo(sink),
                           qsizetype(std::min(chunkBytes, std::max<qint64>(plainLength, 1))));
    qint64 decrypted = 0;
    qint64 media = 0;
    while (decrypted < plainLength) {
        throwIfCancelled(control);
        char *buffer = pipeline.acquire();
        const qint64 count = std::min(chunkBytes, plainLength - decrypted);
        decryptNext(m_source, cipher, count, buffer);
        decrypted += count;
        const qsizetype from = envelope.take(QByteArrayView(buffer, count));
        if (from < count) {
            pipeline.push(from, qsizetype(count - from));
            media += count - from;
        }
        if (envelope.keepsMedia())
            reportProgress(control, media, envelope.mediaLength());
        else
            reportProgress(control, decrypted, plainLength);
    }
    if (!cipher.verify(tag))
        throw PasswordError();
    const QString mediaSha256 = pipeline.finish();
    return _opened(ProofSealedInner::decode(envelope.head()), mediaSha256);
}

// The body in one piece through the handler, for handlers that open whole
// bodies only.
OpenedPackage ProofV1Reader::_openWhole(QByteArray body, QByteArrayView key, MediaSink &sink) {
    QByteArray buffer;
    body.append(m_source.takeUpTo(m_source.remaining(), buffer).view());
    QByteArray plaintext;
    try {
        plaintext = m_handler.decrypt(body, key);
    } catch (const AuthenticationError &) {
        // Wrong key and damaged body cannot be told apart.
        throw PasswordError();
    }
    const ProofSealedInner inner = ProofSealedInner::decode(plaintext);
    sink.write(inner.mediaBytes.view());
    return _opened(inner, Sha256::hexDigest(inner.mediaBytes.view()));
}

OpenedPackage ProofV1Reader::_opened(const ProofSealedInner &inner,
                                     const QString &mediaSha256) const {
    return OpenedPackage{
        inner.title,       inner.description,  downloadNameFor(m_mime, inner.title),
        inner.gpsLatitude, inner.gpsLongitude, mediaSha256};
}

} // namespace qvn
