#pragma once

// What the media facts tests share: verified media of a sealed version-1
// package with the record and the sealed position a test needs, built without
// unlocking, and the reader's answers written as qvn-media-facts writes them.

#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "verifier/domain/export/proof_package_restorer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace qvn::test {

// What the package says: its record's capture time (none: no record), the
// MIME type it names, and the position sealed with the media.
struct PackageSays {
    std::optional<QString> capturedAt = QStringLiteral("2024-03-05T07:08:09Z");
    QString mime = QStringLiteral("image/jpeg");
    std::optional<QString> latitude;
    std::optional<QString> longitude;
};

inline VerifiedProofMedia verifiedMediaOf(const QByteArray &media, const PackageSays &says = {}) {
    V1SealOptions options;
    options.mime = says.mime;
    if (says.capturedAt) {
        SignedRecordFields fields;
        fields.mediaSha256 = sha256Hex(media);
        fields.mediaLength = media.size();
        fields.mime = says.mime;
        fields.capturedAt = *says.capturedAt;
        // Signed over the normalised manifest, stored with the time as written.
        QJsonObject record = signedProofRecord(fields);
        QJsonObject manifest = record.value("manifest").toObject();
        manifest.insert("captured_at", *says.capturedAt);
        record.insert("manifest", manifest);
        options.proof = record;
    }
    return VerifiedProofMedia{.preview =
                                  ProofPackageRestorer::inspect(sealV1(media, options).bytes),
                              .title = options.title,
                              .description = options.description,
                              .downloadName = QString(),
                              .path = QString(),
                              .gpsLatitude = says.latitude,
                              .gpsLongitude = says.longitude,
                              .mediaSha256 = sha256Hex(media),
                              .file = nullptr};
}

// One fact of a reader's answer.
inline QJsonObject answerFact(const char *key, const QJsonValue &value, const char *source) {
    return {{"key", key}, {"value", value}, {"source", source}};
}

inline QByteArray readerAnswer(const QString &mediaType, const QJsonArray &facts,
                               const QJsonArray &problems = {}) {
    QJsonObject answer{{"v", 1}, {"mediaType", mediaType}, {"facts", facts}};
    if (!problems.isEmpty())
        answer.insert("problems", problems);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

} // namespace qvn::test
