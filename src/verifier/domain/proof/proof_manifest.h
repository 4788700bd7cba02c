#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace qvn {

// The proof record carried in a package meta's `proof` entry. Fields carry their
// JSON keys' names. `fromJson` raises TypeMismatchError for absent required keys
// and wrong JSON types, and FormatError for a `captured_at` that does not parse.
// `toJson` writes the keys in their fixed order with the normalisation that makes
// the manifest hash stable; absent optional values are written as JSON null
// (canonical JSON then drops them).

struct ProofLowerBound {
    qint64 block = 0;
    QString block_hash;
    QString chain = QStringLiteral("polygon");

    static ProofLowerBound fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct ProofManifest {
    qint64 v = 1;
    QString media_sha256;
    qint64 media_len = 0;
    QString mime;
    QDateTime captured_at; // always UTC
    std::optional<ProofLowerBound> lower_bound;
    QString owner_address;
    QString device_key_class = QStringLiteral("software");

    static ProofManifest fromJson(const QJsonObject &json);
    QJsonObject toJson() const;      // may raise InvalidArgumentError (normalizeHex64)
    QString toCanonicalJson() const; // canonicalizeJson(toJson())
};

struct ProofRecord {
    ProofManifest manifest;
    QString manifest_hash;
    QString owner_signature;
    std::optional<QString> device_signature;
    std::optional<QString> chain_tx_hash;
    std::optional<qint64> anchor_block_number;
    QString contract_address;
    qint64 chain_id = 137;

    static ProofRecord fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// The contract address used when a record names none (a build setting).
QString defaultContractAddress();

// Trimmed, lower case, one "0x" dropped, exactly 64 hexadecimal digits; anything
// else raises InvalidArgumentError("hex", input, "Expected 32-byte hex.").
QString normalizeHex64(const QString &text);

// ISO 8601 capture time (date, optional "T" or space and time with optional
// seconds and fraction, optional "Z" or numeric offset; no zone means UTC)
// converted to UTC. Anything else raises FormatError.
QDateTime parseCapturedAt(const QString &text);

// yyyy-MM-ddTHH:mm:ssZ in UTC, fractions dropped, year padded to four digits.
QString formatCapturedAtUtc(const QDateTime &time);

} // namespace qvn
