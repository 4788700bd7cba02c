#pragma once

#include "verifier/domain/export/proof_package_restorer.h"
#include "verifier/facts/media_facts.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace qvn {

// What the file itself says beside what the package says, on one point: an
// observation, never a check. It changes no check line and not the verdict;
// a file's metadata can be edited by anyone, and agreement proves nothing.
struct FactComparison {
    enum class Outcome {
        agree,       // within a minute; the same place within 50 m; the same media type
        differ,      // by more
        fileOnly,    // only the file says anything on this point
        packageOnly, // only the package does
        neither,
    };

    // "captureTime": the file's capture (or creation) time against the
    //   record's `captured_at`;
    // "position": the file's GPS position against the one sealed in the
    //   package (version 1 envelope, version 2 metadata chunk);
    // "mediaType": the type found from the file's bytes against the one the
    //   record names (the package header's without a record).
    QString key;
    Outcome outcome = Outcome::neither;
    // captureTime: the file's time has no zone, so only the wall-clock
    // readings were compared.
    bool wallClockOnly = false;
    QJsonValue file;    // the file's value as compared; null when it has none
    QJsonValue package; // the package's; null when it has none
    // captureTime: the file's time minus the package's, in seconds;
    // position: the distance in metres (rounded). None when not compared.
    std::optional<qint64> difference;
    // The observation in one sentence: "Capture time: the file says it was
    // taken at 2024-03-05 08:08:09 +01:00, the record says 2024-03-05 07:08:09
    // UTC: they agree within a minute."
    QString sentence;

    friend bool operator==(const FactComparison &, const FactComparison &) = default;
};

// "agree", "differ", "fileOnly", "packageOnly", "neither".
QString outcomeName(FactComparison::Outcome outcome);

// Capture time, position and media type, in this order. Pure and thread-safe.
QList<FactComparison> compareWithPackage(const MediaFacts &facts, const VerifiedProofMedia &media);

// Distance between two positions on the mean Earth sphere (haversine), in metres.
double distanceMetres(const GeoPosition &a, const GeoPosition &b);

// How close counts as agreeing.
inline constexpr qint64 sameTimeSeconds = 60;
inline constexpr double samePlaceMetres = 50;

} // namespace qvn
