/*
 * Converts a package's proof record between JSON and structs, and holds the text rules the
 * conversion uses. Reading goes through the strict member readers, fills absent optional keys with
 * defaults and parses the capture time into UTC. Writing normalises hashes, addresses and the
 * time, so that canonicalizeJson of a manifest yields the same text, and so the same hash, for
 * equal content. ProofRecord nests a ProofManifest, which may nest a ProofLowerBound, and each
 * level reads and writes its own keys.
 */
#include "verifier/domain/proof/proof_manifest.h"

#include "verifier/base/errors.h"
#include "verifier/domain/json_value_reader.h"
#include "verifier/domain/proof/canonical_json.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace qvn {

namespace {

QJsonValue optionalToJson(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalToJson(const std::optional<qint64> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

[[noreturn]] void failCapturedAt(const QString &text) {
    throw FormatError(
        QStringLiteral("Capture time \"%1\" is not a valid ISO 8601 date-time.").arg(text));
}

// Date, optional time (hours and minutes, optional seconds with an optional
// fraction) after "T" or a space, optional "Z" or numeric offset after the time.
const QRegularExpression &capturedAtPattern() {
    // Compiled once and shared by every call. Groups 1 to 3 hold the date, 4 to 6 the hour, minute
    // and second, 7 the fraction digits, 8 the whole zone, 9 its sign, and 10 and 11 its hours and
    // minutes. A zone is accepted only after a time, and "+05:30", "+0530" and "+05" all match.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"
                       "(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d+))?)?"
                       "(Z|([+-])(\\d{2})(?::?(\\d{2}))?)?)?$"));
    return pattern;
}

int capturedInt(const QRegularExpressionMatch &match, int group) {
    return match.hasCaptured(group) ? match.captured(group).toInt() : 0;
}

// The first three digits of a fraction of a second, as milliseconds.
int fractionToMilliseconds(const QString &digits) {
    // Example: "5" pads to "500", giving 500 ms; "123456" keeps "123", giving 123 ms. Digits past
    // the third are cut off, not rounded.
    return digits.isEmpty() ? 0 : digits.left(3).leftJustified(3, QLatin1Char('0')).toInt();
}

// Offset east of UTC in seconds, or none when the text names no zone.
std::optional<int> zoneOffsetSeconds(const QRegularExpressionMatch &match, const QString &text) {
    if (!match.hasCaptured(8))
        return std::nullopt;
    if (match.captured(8) == QLatin1String("Z"))
        return 0;
    const int hours = capturedInt(match, 10);
    const int minutes = capturedInt(match, 11);
    // An offset beyond 23:59 is refused with the same message as a text that does not match at
    // all.
    if (hours > 23 || minutes > 59)
        failCapturedAt(text);
    // Example: "-05:30" gives 5 * 3600 + 30 * 60 = 19800 seconds, which the next line returns as
    // -19800.
    const int seconds = hours * 3600 + minutes * 60;
    return match.captured(9) == QLatin1String("-") ? -seconds : seconds;
}

} // namespace

// --- ProofLowerBound ---------------------------------------------------------

ProofLowerBound ProofLowerBound::fromJson(const QJsonObject &json) {
    ProofLowerBound bound;
    bound.block = json::requireInteger(json, QStringLiteral("block"));
    bound.block_hash = json::requireText(json, QStringLiteral("block_hash"));
    bound.chain = json::textOr(json, QStringLiteral("chain"), QStringLiteral("polygon"));
    return bound;
}

QJsonObject ProofLowerBound::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("block"), block);
    // The hash is trimmed and lower-cased only when written, so two spellings of one hash give one
    // canonical text; fromJson keeps the text as it was read.
    json.insert(QStringLiteral("block_hash"), block_hash.trimmed().toLower());
    json.insert(QStringLiteral("chain"), chain);
    return json;
}

// --- ProofManifest -----------------------------------------------------------

ProofManifest ProofManifest::fromJson(const QJsonObject &json) {
    ProofManifest manifest;
    manifest.v = json::integerOr(json, QStringLiteral("v"), 1);
    manifest.media_sha256 = json::requireText(json, QStringLiteral("media_sha256"));
    manifest.media_len = json::requireInteger(json, QStringLiteral("media_len"));
    manifest.mime = json::requireText(json, QStringLiteral("mime"));
    // A missing capture time raises TypeMismatchError from requireText first; one that is present
    // but malformed raises FormatError here.
    manifest.captured_at = parseCapturedAt(json::requireText(json, QStringLiteral("captured_at")));
    manifest.owner_address = json::requireText(json, QStringLiteral("owner_address"));
    manifest.device_key_class =
        json::textOr(json, QStringLiteral("device_key_class"), QStringLiteral("software"));
    // lower_bound is read only when it is an object. When it is absent, null or of any other type,
    // it stays empty and no error is raised.
    const QJsonValue lowerBound = json.value(QStringLiteral("lower_bound"));
    if (lowerBound.isObject())
        manifest.lower_bound = ProofLowerBound::fromJson(lowerBound.toObject());
    return manifest;
}

QJsonObject ProofManifest::toJson() const {
    // Fields are normalised on the way out and the stored ones are left unchanged. The time goes
    // to whole seconds in UTC, the media hash to 64 bare lower-case hex digits (otherwise
    // InvalidArgumentError), and the owner address is trimmed and lower-cased.
    QJsonObject json;
    json.insert(QStringLiteral("captured_at"), formatCapturedAtUtc(captured_at));
    json.insert(QStringLiteral("device_key_class"), device_key_class);
    if (lower_bound)
        json.insert(QStringLiteral("lower_bound"), lower_bound->toJson());
    json.insert(QStringLiteral("media_len"), media_len);
    json.insert(QStringLiteral("media_sha256"), normalizeHex64(media_sha256));
    json.insert(QStringLiteral("mime"), mime);
    json.insert(QStringLiteral("owner_address"), owner_address.trimmed().toLower());
    json.insert(QStringLiteral("v"), v);
    return json;
}

QString ProofManifest::toCanonicalJson() const {
    return canonicalizeJson(toJson());
}

// --- ProofRecord -------------------------------------------------------------

ProofRecord ProofRecord::fromJson(const QJsonObject &json) {
    // An absent or non-object manifest raises TypeMismatchError before any other key is read.
    const QJsonValue manifest = json.value(QStringLiteral("manifest"));
    if (!manifest.isObject())
        throw TypeMismatchError(QStringLiteral("manifest"), QStringLiteral("object"));
    ProofRecord record;
    record.manifest = ProofManifest::fromJson(manifest.toObject());
    record.manifest_hash = json::requireText(json, QStringLiteral("manifest_hash"));
    record.owner_signature = json::requireText(json, QStringLiteral("owner_signature"));
    // These three stay empty when absent or null, and raise TypeMismatchError when of the wrong
    // type.
    record.device_signature = json::optionalText(json, QStringLiteral("device_signature"));
    record.chain_tx_hash = json::optionalText(json, QStringLiteral("chain_tx_hash"));
    record.anchor_block_number = json::optionalInteger(json, QStringLiteral("anchor_block_number"));
    // A record that names no contract takes the build's default address, and a missing chain id
    // reads as 137.
    record.contract_address =
        json::textOr(json, QStringLiteral("contract_address"), defaultContractAddress());
    record.chain_id = json::integerOr(json, QStringLiteral("chain_id"), 137);
    return record;
}

QJsonObject ProofRecord::toJson() const {
    QJsonObject json;
    // Absent optionals are written as null. At this level only the contract address is
    // lower-cased; manifest_hash and owner_signature are written as stored.
    json.insert(QStringLiteral("anchor_block_number"), optionalToJson(anchor_block_number));
    json.insert(QStringLiteral("chain_id"), chain_id);
    json.insert(QStringLiteral("chain_tx_hash"), optionalToJson(chain_tx_hash));
    json.insert(QStringLiteral("contract_address"), contract_address.toLower());
    json.insert(QStringLiteral("device_signature"), optionalToJson(device_signature));
    json.insert(QStringLiteral("manifest"), manifest.toJson());
    json.insert(QStringLiteral("manifest_hash"), manifest_hash);
    json.insert(QStringLiteral("owner_signature"), owner_signature);
    // The record's version is always written as 1, and fromJson reads no v key for the record.
    json.insert(QStringLiteral("v"), 1);
    return json;
}

// --- Text helpers ------------------------------------------------------------

QString defaultContractAddress() {
    return QStringLiteral(QVN_DEFAULT_CONTRACT_ADDRESS);
}

QString normalizeHex64(const QString &text) {
    // Lower-casing comes before the prefix test, so an upper-case "0X" is dropped too. Only one
    // leading prefix is removed.
    QString hex = text.trimmed().toLower();
    if (hex.startsWith(QLatin1String("0x")))
        hex.remove(0, 2);
    const bool allHex = std::all_of(hex.cbegin(), hex.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
    // The length is checked after the prefix is gone, so 66 characters starting with "0x" pass,
    // while 66 without the prefix fail.
    if (hex.size() != 64 || !allHex)
        throw InvalidArgumentError(QStringLiteral("hex"), text,
                                   QStringLiteral("Expected 32-byte hex."));
    return hex;
}

QDateTime parseCapturedAt(const QString &text) {
    const QRegularExpressionMatch match = capturedAtPattern().match(text);
    if (!match.hasMatch())
        failCapturedAt(text);
    const QDate date(capturedInt(match, 1), capturedInt(match, 2), capturedInt(match, 3));
    const QTime time(capturedInt(match, 4), capturedInt(match, 5), capturedInt(match, 6),
                     fractionToMilliseconds(match.captured(7)));
    // QDate and QTime refuse out-of-range fields (month 13, 30 February, hour 25, second 60).
    if (!date.isValid() || !time.isValid())
        failCapturedAt(text);
    // A time without a zone is read as UTC: read in the viewer's own zone, the
    // signed manifest of one package would hash differently from place to place.
    const QDateTime result =
        QDateTime(date, time, Qt::UTC).addSecs(-zoneOffsetSeconds(match, text).value_or(0));
    // Example of the shift above: 12:00+02:00 becomes 10:00 UTC, and 23:30-01:00 becomes 00:30 of
    // the next day.
    if (!result.isValid())
        failCapturedAt(text);
    return result;
}

QString formatCapturedAtUtc(const QDateTime &time) {
    if (!time.isValid())
        throw InvalidArgumentError(QStringLiteral("time"), QString(),
                                   QStringLiteral("Expected a valid date-time."));
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    const int year = date.year();
    // Years are padded to at least four digits, and a negative year gets a leading minus: year 987
    // becomes "0987".
    const QString yearText = QString::number(std::abs(year)).rightJustified(4, QLatin1Char('0'));
    const auto two = [](int value) {
        return QString::number(value).rightJustified(2, QLatin1Char('0'));
    };
    return (year < 0 ? QStringLiteral("-") : QString()) + yearText + QLatin1Char('-') +
           two(date.month()) + QLatin1Char('-') + two(date.day()) + QLatin1Char('T') +
           two(clock.hour()) + QLatin1Char(':') + two(clock.minute()) + QLatin1Char(':') +
           two(clock.second()) + QLatin1Char('Z');
}

} // namespace qvn
