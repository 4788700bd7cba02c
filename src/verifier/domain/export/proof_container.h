#pragma once

#include "verifier/base/byte_slice.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace qvn {

// Container layout: "QVNPROOF" magic (8), version u16 BE (2), meta length u32 BE (4),
// meta JSON (N), body to the end of the file.

struct ProofContainerKdf {
    QString alg = QStringLiteral("pbkdf2-hmac-sha256");
    qint64 iterations = 0;
    QString salt_b64;

    static ProofContainerKdf fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct ProofContainerMedia {
    qint64 len = 0;
    QString mime;
    QString sha256; // as read; normalised only when used

    static ProofContainerMedia fromJson(const QJsonObject &json);
    QJsonObject toJson() const; // sha256 through normalizeHex64
};

struct ProofContainerChunking {
    QString aad;
    qint64 chunks = 0;
    QString nonce;
    qint64 plain_chunk_bytes = 0;

    static ProofContainerChunking fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // Raises FormatError: "Unsupported chunked proof mode.", "Unsupported plain
    // chunk size." or "Chunk count does not match the media length."
    void validate(qint64 mediaLength) const;
};

struct ProofContainerMeta {
    ProofContainerKdf kdf;
    ProofContainerMedia media;
    std::optional<QJsonObject> proof; // the proof record map as read, unparsed
    std::optional<ProofContainerChunking> chunking;
    QString cipher = QStringLiteral("aes-256-gcm");
    qint64 v = 1;

    static ProofContainerMeta fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QString toCanonicalJson() const;
};

// The fixed 14 bytes in front of every package, as read; nothing is judged.
struct ProofContainerHeader {
    bool hasMagic = false; // starts with "QVNPROOF"
    int version = 0;
    qint64 metaLength = 0;

    // Reads the fields of `head`, which holds at least the 14 header bytes.
    static ProofContainerHeader read(QByteArrayView head);
};

class ProofContainer {
public:
    static constexpr qsizetype headerLength = 14;
    static constexpr char magic[] = "QVNPROOF"; // 8 bytes, no terminator in the file

    ProofContainer(ProofContainerMeta meta, ByteSlice body, int version)
        : m_meta(std::move(meta)), m_body(std::move(body)), m_version(version) {}

    const ProofContainerMeta &meta() const noexcept { return m_meta; }
    const ByteSlice &body() const noexcept { return m_body; }
    int version() const noexcept { return m_version; }

    // Decodes a whole container, or header and meta alone (the body is then empty).
    // The body is a view of `bytes`. Raises FormatError with the user's message,
    // or passes on TypeMismatchError from the meta.
    static ProofContainer decode(const QByteArray &bytes);

    // 1 for empty media, else 1 + ceil(mediaLength / plainChunkBytes).
    // Raises InvalidArgumentError naming `mediaLength` or `plainChunkBytes`.
    static qint64 chunkCountFor(qint64 mediaLength, qint64 plainChunkBytes);

    // The container's bytes with its meta in canonical form. Raises
    // InvalidArgumentError for a version the meta does not fit.
    QByteArray encode() const;

private:
    ProofContainerMeta m_meta;
    ByteSlice m_body;
    int m_version;
};

} // namespace qvn
