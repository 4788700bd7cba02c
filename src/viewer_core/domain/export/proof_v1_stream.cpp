#include "domain/export/proof_v1_stream.h"

#include "core/crypto/aes_gcm.h"
#include "core/crypto/aes_gcm_stream.h"
#include "domain/errors.h"
#include "domain/export/proof_sealed_inner.h"
#include "domain/export/proof_v1_body_source.h"
#include "domain/export/unlock_control.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace qvn {
namespace {

constexpr qint64 lengthFieldSize = 4;
constexpr qint64 sealedHeadSize = AesGcm::nonceLength + AesGcm::tagLength;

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
    bool oversized() const { return m_oversized; }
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
        if (length > ProofV1Stream::maxStreamedMetadata) {
            m_oversized = true;
            return;
        }
        m_metaLength = length;
        m_head.reserve(qsizetype(lengthFieldSize + length));
    }

    const qint64 m_plainLength;
    qint64 m_metaLength = -1;
    bool m_judged = false;
    bool m_oversized = false;
    QByteArray m_head;
};

ProofV1Opened decodeHead(const QByteArray &head, const QString &mediaSha256) {
    const ProofSealedInner inner = ProofSealedInner::decode(head);
    return ProofV1Opened{inner.title, inner.description, inner.gpsLatitude, inner.gpsLongitude,
                         mediaSha256};
}

// The next piece of the body, decrypted in place into `buffer`. Any failure of
// the opening is the password failure, as for a body opened whole.
void decryptNext(ProofV1BodySource &source, AesGcmDecryptor &cipher, qint64 count, char *buffer) {
    const char *bytes = source.next(count, buffer);
    if (!bytes)
        throw PasswordError();
    try {
        cipher.update(bytes, buffer, count);
    } catch (const CryptoError &) {
        throw PasswordError();
    }
}

std::unique_ptr<AesGcmDecryptor> startCipher(QByteArrayView key, QByteArrayView nonce) {
    try {
        return std::make_unique<AesGcmDecryptor>(key, nonce);
    } catch (const CryptoError &) {
        throw PasswordError();
    }
}

} // namespace

std::optional<ProofV1Opened> ProofV1Stream::open(ProofV1BodySource &source, QByteArrayView key,
                                                 const MediaPipeline::Writer &writer,
                                                 const UnlockControl *control) {
    char sealedHead[sealedHeadSize];
    const char *head =
        source.size() < sealedHeadSize ? nullptr : source.next(sealedHeadSize, sealedHead);
    if (!head)
        throw PasswordError();
    if (head != sealedHead)
        std::memcpy(sealedHead, head, sealedHeadSize);
    const auto cipher = startCipher(key, QByteArrayView(sealedHead, AesGcm::nonceLength));
    const qint64 plainLength = source.size() - sealedHeadSize;
    EnvelopeSplitter envelope(plainLength);
    MediaPipeline pipeline(writer,
                           qsizetype(std::min(chunkBytes, std::max<qint64>(plainLength, 1))));
    qint64 decrypted = 0;
    qint64 media = 0;
    while (decrypted < plainLength) {
        throwIfCancelled(control);
        char *buffer = pipeline.acquire();
        const qint64 count = std::min(chunkBytes, plainLength - decrypted);
        decryptNext(source, *cipher, count, buffer);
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
    if (!cipher->verify(QByteArrayView(sealedHead + AesGcm::nonceLength, AesGcm::tagLength)))
        throw PasswordError();
    const QString mediaSha256 = pipeline.finish();
    if (envelope.oversized())
        return std::nullopt;
    return decodeHead(envelope.head(), mediaSha256);
}

} // namespace qvn
