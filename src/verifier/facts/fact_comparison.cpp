/*
 * Sets what a media file's own metadata says beside what its proof package says, on three points.
 * Each point becomes one FactComparison with an outcome, both raw values, a numeric difference
 * where one applies, and a sentence. compareWithPackage calls compareTimes, comparePositions and
 * compareMediaTypes in that order. Each fills file and package from whichever side has a value and
 * picks fileOnly, packageOnly or neither when a side is missing. Times are compared as instants
 * when the file's time has a zone and as clock readings otherwise, positions by great-circle
 * distance, and media types after resolving the package's name through the MIME database.
 */
#include "verifier/facts/fact_comparison.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/facts/media_facts_text.h"

#include <QJsonObject>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <cmath>

namespace qvn {

namespace {

using Outcome = FactComparison::Outcome;

// The record's capture time: the instant, and the clock reading as the record
// writes it (at its own offset, or in UTC).
struct RecordTime {
    // The captured instant from the parsed manifest, converted to UTC.
    QDateTime utc;
    QDateTime wallClock; // held with Qt::UTC
    // The captured_at text as the proof JSON holds it; it is empty when the package has no proof
    // object or the field is no string.
    QString raw;
    QString shown; // "2024-03-05 07:08:09 UTC", "2024-03-05 08:08:09 +01:00"
};

std::optional<int> writtenOffsetSeconds(const QString &text) {
    // Matches only a zone at the very end of the trimmed text: Z or z, or a sign with hours and
    // minutes, with the colon optional.
    static const QRegularExpression zone(QStringLiteral("(Z|z|([+-])(\\d{2}):?(\\d{2}))$"));
    const QRegularExpressionMatch match = zone.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Z and z carry no sign group, so they give an offset of zero.
    if (match.captured(2).isEmpty())
        return 0;
    // For "+05:30" this is (5·60 + 30)·60 = 19800 seconds; "-0800" gives -28800.
    const int seconds = (match.captured(3).toInt() * 60 + match.captured(4).toInt()) * 60;
    return match.captured(2) == QLatin1String("-") ? -seconds : seconds;
}

std::optional<RecordTime> recordTime(const ProofPackagePreview &preview) {
    if (!preview.record)
        return std::nullopt;
    RecordTime time;
    time.utc = preview.record->manifest.captured_at.toUTC();
    const std::optional<QJsonObject> &proof = preview.container.meta().proof;
    if (proof)
        time.raw = proof->value(QStringLiteral("manifest"))
                       .toObject()
                       .value(QStringLiteral("captured_at"))
                       .toString();
    // A time written without a zone is read as UTC: its clock reading is the UTC one.
    const int offset = writtenOffsetSeconds(time.raw).value_or(0);
    // The clock reading is the instant shifted by the written offset but kept as a UTC time, so it
    // prints as the record wrote it: 07:08:09 UTC with +01:00 becomes 08:08:09.
    time.wallClock = time.utc.addSecs(offset);
    // A zero offset, written or not, is shown as UTC; any other offset goes through fileTimeText.
    time.shown = offset == 0 ? time.utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"))
                             : fileTimeText(FileTime{QString(), time.wallClock, offset});
    return time;
}

QString fileTimeClause(const FileTime &time) {
    // Only a creationTime entry is called created; captureTime and any other key are called taken.
    const QString verb = time.key == QLatin1String("creationTime") ? QStringLiteral("created")
                                                                   : QStringLiteral("taken");
    const QString clock = time.wallClock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.offsetSeconds)
        return QStringLiteral("the file says it was %1 at %2, with no time zone").arg(verb, clock);
    return QStringLiteral("the file says it was %1 at %2").arg(verb, fileTimeText(time));
}

FactComparison compareTimes(const MediaFacts &facts, const ProofPackagePreview &preview) {
    FactComparison line;
    line.key = QStringLiteral("captureTime");
    const std::optional<RecordTime> record = recordTime(preview);
    // The file's raw value comes from the entry under the time's key; when there is no such entry,
    // file stays null.
    const MediaFact *fact = facts.time ? facts.find(facts.time->key) : nullptr;
    if (fact)
        line.file = fact->raw;
    if (record)
        line.package = record->raw.isEmpty() ? formatCapturedAtUtc(record->utc) : record->raw;
    if (!facts.time && !record) {
        line.sentence = QStringLiteral("Capture time: neither the file nor the package gives one.");
        return line;
    }
    if (!record) {
        line.outcome = Outcome::fileOnly;
        line.sentence = QStringLiteral("Capture time: %1; this package has no proof record to "
                                       "compare it with.")
                            .arg(fileTimeClause(*facts.time));
        return line;
    }
    if (!facts.time) {
        line.outcome = Outcome::packageOnly;
        line.sentence = QStringLiteral("Capture time: the file gives no time of its own; the "
                                       "record says %1.")
                            .arg(record->shown);
        return line;
    }
    const FileTime &time = *facts.time;
    // Without a zone the file's time is no instant, so it is set against the record's clock
    // reading instead of the record's UTC time.
    line.wallClockOnly = !time.offsetSeconds;
    // secsTo gives file minus record. A file at 07:09:10 UTC against a record at 07:08:09 UTC
    // gives 61, one more than sameTimeSeconds, so they differ; 60 would still agree.
    const qint64 difference = line.wallClockOnly ? record->wallClock.secsTo(time.wallClock)
                                                 : record->utc.secsTo(*time.utc());
    line.difference = difference;
    line.outcome = std::llabs(difference) <= sameTimeSeconds ? Outcome::agree : Outcome::differ;
    const QString verdict =
        line.outcome == Outcome::agree
            ? QStringLiteral("they agree within a minute")
            : QStringLiteral("they differ by %1").arg(timeDifferenceText(difference));
    line.sentence =
        line.wallClockOnly
            ? QStringLiteral("Capture time: %1, so only the wall-clock times can be compared with "
                             "the record's %2: %3.")
                  .arg(fileTimeClause(time), record->shown, verdict)
            : QStringLiteral("Capture time: %1, the record says %2: %3.")
                  .arg(fileTimeClause(time), record->shown, verdict);
    return line;
}

std::optional<GeoPosition> sealedPosition(const VerifiedProofMedia &media) {
    // Both coordinates must be present and convert to numbers; otherwise the package counts as
    // sealing no position.
    if (!media.gpsLatitude || !media.gpsLongitude)
        return std::nullopt;
    bool latitudeOk = false;
    bool longitudeOk = false;
    const GeoPosition position{media.gpsLatitude->toDouble(&latitudeOk),
                               media.gpsLongitude->toDouble(&longitudeOk)};
    if (!latitudeOk || !longitudeOk)
        return std::nullopt;
    return position;
}

QJsonValue positionJson(const GeoPosition &position) {
    return QJsonObject{{QStringLiteral("latitude"), position.latitude},
                       {QStringLiteral("longitude"), position.longitude}};
}

FactComparison comparePositions(const MediaFacts &facts, const VerifiedProofMedia &media) {
    FactComparison line;
    line.key = QStringLiteral("position");
    const std::optional<GeoPosition> sealed = sealedPosition(media);
    const std::optional<GeoPosition> &own = facts.position;
    if (own)
        line.file = positionJson(*own);
    // package holds the coordinates as the media stores them, while file holds the parsed doubles.
    if (sealed)
        line.package = QJsonObject{{QStringLiteral("latitude"), *media.gpsLatitude},
                                   {QStringLiteral("longitude"), *media.gpsLongitude}};
    if (!own && !sealed) {
        line.sentence =
            QStringLiteral("Position: neither the file nor the package holds a GPS position.");
    } else if (!sealed) {
        line.outcome = Outcome::fileOnly;
        line.sentence = QStringLiteral("Position: the file has a GPS position, %1; the package "
                                       "sealed none.")
                            .arg(positionText(*own));
    } else if (!own) {
        line.outcome = Outcome::packageOnly;
        line.sentence = QStringLiteral("Position: the package sealed a GPS position, %1; the file "
                                       "has none.")
                            .arg(positionText(*sealed));
    } else {
        const double metres = distanceMetres(*own, *sealed);
        // difference is rounded to whole metres, but the agree test uses the unrounded distance.
        // So 50.0 m agrees, while 50.4 m differs even though it rounds to 50.
        line.difference = qint64(std::llround(metres));
        line.outcome = metres <= samePlaceMetres ? Outcome::agree : Outcome::differ;
        line.sentence =
            line.outcome == Outcome::agree
                ? QStringLiteral("Position: the file's GPS position, %1, and the one sealed in "
                                 "the package are the same place, within 50 m.")
                      .arg(positionText(*own))
                : QStringLiteral("Position: the file's GPS position, %1, is %2 from the one "
                                 "sealed in the package, %3.")
                      .arg(positionText(*own), distanceText(metres), positionText(*sealed));
    }
    return line;
}

FactComparison compareMediaTypes(const MediaFacts &facts, const ProofPackagePreview &preview) {
    FactComparison line;
    line.key = QStringLiteral("mediaType");
    // With a proof record, the manifest's type is used; otherwise the package header's type is
    // used.
    const QString named = preview.record ? preview.record->manifest.mime : preview.mime;
    const QString namer =
        preview.record ? QStringLiteral("the record") : QStringLiteral("the package header");
    // Only the shown name is bounded and made display-safe; package keeps the full text.
    const QString shownName = displaySafeText(boundedForDisplay(named, maxFactCharacters));
    line.package = named;
    const QString found = facts.mediaType;
    // An empty type or application/octet-stream means the bytes were not recognised. That is
    // reported as packageOnly, whatever the package names.
    const bool recognised = !found.isEmpty() && found != QLatin1String("application/octet-stream");
    if (recognised)
        line.file = found;
    if (!recognised) {
        line.outcome = Outcome::packageOnly;
        line.sentence = QStringLiteral("Media type: %1 names %2; the file's bytes are of no type "
                                       "this program recognises.")
                            .arg(namer, shownName);
        return line;
    }
    // The named type is trimmed, lowercased and looked up, so an alias resolves to the database's
    // canonical name; an unknown name is compared as lowercased text. The found type is compared
    // as given.
    const QMimeType namedType = QMimeDatabase().mimeTypeForName(named.trimmed().toLower());
    const QString canonical = namedType.isValid() ? namedType.name() : named.trimmed().toLower();
    line.outcome = canonical == found ? Outcome::agree : Outcome::differ;
    line.sentence = line.outcome == Outcome::agree
                        ? QStringLiteral("Media type: the file's bytes are %1, the type %2 names.")
                              .arg(displaySafeText(found), namer)
                        : QStringLiteral("Media type: %1 names %2, but the file's bytes are %3.")
                              .arg(namer, shownName, displaySafeText(found));
    return line;
}

} // namespace

QString outcomeName(FactComparison::Outcome outcome) {
    switch (outcome) {
    case Outcome::agree:
        return QStringLiteral("agree");
    case Outcome::differ:
        return QStringLiteral("differ");
    case Outcome::fileOnly:
        return QStringLiteral("fileOnly");
    case Outcome::packageOnly:
        return QStringLiteral("packageOnly");
    // neither breaks out to the final return, which also serves any value outside the enumerators.
    case Outcome::neither:
        break;
    }
    return QStringLiteral("neither");
}

QList<FactComparison> compareWithPackage(const MediaFacts &facts, const VerifiedProofMedia &media) {
    // Each comparison is independent of the others; the list order is fixed.
    return {compareTimes(facts, media.preview), comparePositions(facts, media),
            compareMediaTypes(facts, media.preview)};
}

double distanceMetres(const GeoPosition &a, const GeoPosition &b) {
    constexpr double earthRadius = 6'371'008.8; // mean radius, metres
    constexpr double radians = M_PI / 180.0;
    const double dLatitude = (b.latitude - a.latitude) * radians;
    const double dLongitude = (b.longitude - a.longitude) * radians;
    // h is the haversine of the central angle. For two points one degree of latitude apart on one
    // meridian, sqrt(h) = sin(0.5°) and the result is R·π/180, about 111,195 m.
    const double h = std::sin(dLatitude / 2) * std::sin(dLatitude / 2) +
                     std::cos(a.latitude * radians) * std::cos(b.latitude * radians) *
                         std::sin(dLongitude / 2) * std::sin(dLongitude / 2);
    // sqrt(h) can round slightly above 1 for nearly opposite points, where asin would give NaN;
    // the clamp caps it at 1.
    return 2 * earthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

} // namespace qvn
