/*
 * Builds a VerificationReport from a ViewerSession and writes it as one line of JSON. fromSession
 * copies the verdict, error, checks and media facts. It cuts the media's texts before the record
 * details are derived from them. It takes the package's hash and size from the session's digest,
 * or else only its size from the file. verificationJson then writes each part through the helpers
 * here, keeping only file names of this machine's paths. verificationJsonOfAll puts several
 * reports into one "packages" array.
 */
#include "verifier/report/verification_report.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/base/program_version.h"
#include "verifier/domain/export/package_file.h"
#include "verifier/domain/json_text.h"
#include "verifier/facts/media_facts_json.h"
#include "verifier/session/viewer_session.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qvn {

namespace {

// The package's own texts of the media as far as a report carries them: title
// and save name cut to maxDetailCharacters, the description to
// maxDetailDescriptionCharacters, with "…", as the window shows them. A
// package may seal a title of any length; a report stays small.
std::optional<VerifiedProofMedia> boundedTexts(std::optional<VerifiedProofMedia> media) {
    // No media stays none; only the three texts are cut, every other field is left as it came.
    if (media) {
        media->title = boundedForDisplay(media->title, maxDetailCharacters);
        media->description = boundedForDisplay(media->description, maxDetailDescriptionCharacters);
        media->downloadName = boundedForDisplay(media->downloadName, maxDetailCharacters);
    }
    return media;
}

// An invalid time becomes none, so the report writes null. A valid one is converted to UTC and
// written as ISO 8601, for example "2024-03-05T07:08:09Z".
std::optional<QString> utcText(const QDateTime &time) {
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC().toString(Qt::ISODate);
}

// Only the last part of the path is kept, so the report never names the folder the copy was saved
// to.
std::optional<QString> fileName(const std::optional<QString> &path) {
    if (!path)
        return std::nullopt;
    return QFileInfo(*path).fileName();
}

// `text` with every path of this machine that the report knows of (the
// package's, the saved copy's, the temporary folder's; as given and absolute)
// cut to its file name: a failure's sentence may quote one.
QString withFileNamesOnly(QString text, const VerificationReport &report) {
    // Each path is added in three forms: absolute, canonical (with links resolved; empty when the
    // file does not exist) and as given. The text is thus cut whichever form the failing code
    // quoted.
    QStringList paths;
    for (const std::optional<QString> &path :
         {std::optional<QString>(report.package), report.savedTo,
          std::optional<QString>(QDir::tempPath())}) {
        if (!path || path->isEmpty())
            continue;
        paths << QFileInfo(*path).absoluteFilePath() << QFileInfo(*path).canonicalFilePath()
              << *path;
    }
    // The longest first, so that a path is never cut inside a longer one.
    std::sort(paths.begin(), paths.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // size() > 1 skips empty entries and "/", which would otherwise replace every slash. Sorting
    // first matters: with the temporary folder "/tmp" and the package "/tmp/a.qvp", cutting "/tmp"
    // first would leave "tmp/a.qvp". Cutting the longer path first gives "a.qvp".
    for (const QString &path : paths)
        if (path.size() > 1)
            text.replace(path, QFileInfo(path).fileName());
    return text;
}

// No error gives none, which is written as null; an error's sentence is written only after its
// paths are cut.
std::optional<QString> errorText(const VerificationReport &report) {
    if (!report.error)
        return std::nullopt;
    return withFileNamesOnly(*report.error, report);
}

// One check written as its name, status name and detail.
QByteArray checkJson(const ProofCheckResult &line) {
    return json::object({{QLatin1String("name"), json::string(line.name())},
                         {QLatin1String("status"), json::string(line.statusName())},
                         {QLatin1String("detail"), json::string(line.detail)}});
}

QByteArray checksJson(const QList<ProofCheckResult> &checks) {
    QList<QByteArray> items;
    for (const ProofCheckResult &line : checks)
        items << checkJson(line);
    return json::array(items);
}

// No media gives null. The saved copy appears only by its file name, and the GPS fields are
// written as the package's texts.
QByteArray mediaJson(const std::optional<VerifiedProofMedia> &media,
                     const std::optional<QString> &savedTo) {
    if (!media)
        return json::null();
    return json::object({{QLatin1String("title"), json::string(media->title)},
                         {QLatin1String("description"), json::string(media->description)},
                         {QLatin1String("downloadName"), json::string(media->downloadName)},
                         {QLatin1String("mime"), json::string(media->preview.mime)},
                         {QLatin1String("length"), json::number(media->preview.length)},
                         {QLatin1String("sha256"), json::string(media->preview.fingerprint)},
                         {QLatin1String("gpsLatitude"), json::string(media->gpsLatitude)},
                         {QLatin1String("gpsLongitude"), json::string(media->gpsLongitude)},
                         {QLatin1String("savedTo"), json::string(fileName(savedTo))}});
}

// `mark` picks which flag of an entry to test. The same walk gives the "covered" and the "signed"
// key lists, each in entry order.
QByteArray keysJson(const RecordDetails &record, bool RecordDetail::*mark) {
    QList<QByteArray> keys;
    for (const RecordDetail &entry : record.entries)
        if (entry.*mark)
            keys << json::string(entry.key);
    return json::array(keys);
}

// "values" is written by hand, one key:raw pair per entry, in entry order. size() > 1 means
// something already follows the opening brace, so every pair but the first gets a comma. No
// entries gives {}, and a key that appears twice is written twice.
QByteArray recordJson(const std::optional<RecordDetails> &record) {
    if (!record)
        return json::null();
    QByteArray values("{");
    for (const RecordDetail &entry : record->entries) {
        if (values.size() > 1)
            values.append(',');
        values.append(json::string(entry.key)).append(':').append(json::value(entry.raw));
    }
    values.append('}');
    return json::object(
        {{QLatin1String("values"), values},
         {QLatin1String("signatureState"),
          json::string(recordSignatureStateName(record->signatureState))},
         {QLatin1String("signature"), checkJson(record->signature)},
         {QLatin1String("covered"), keysJson(*record, &RecordDetail::coveredBySignature)},
         {QLatin1String("signed"), keysJson(*record, &RecordDetail::signedByOwner)}});
}

} // namespace

// report.media must be cut before the record is built, since the record takes its media texts from
// it. A session with a record signature builds the record with it; otherwise the overload without
// a signature is used.
VerificationReport VerificationReport::fromSession(const ViewerSession &session,
                                                   const QString &package,
                                                   const std::optional<QString> &savedTo,
                                                   const QString &program) {
    VerificationReport report;
    report.package = package;
    report.verdict = session.verdict();
    report.error = session.error();
    report.errorKind = session.errorKind();
    report.checks = session.checks();
    report.media = boundedTexts(session.verifiedMedia());
    report.mediaFacts = session.mediaFacts();
    report.savedTo = savedTo;
    // Built from the cut texts, as the window shows them.
    if (const std::optional<ProofPackagePreview> &preview = session.preview()) {
        const VerifiedProofMedia *media = report.media ? &*report.media : nullptr;
        const std::optional<ProofCheckResult> &signature = session.recordSignature();
        report.record = signature ? RecordDetails::of(*preview, *signature, media)
                                  : RecordDetails::of(*preview, media);
    }
    report.packageName = QFileInfo(package).fileName();
    // A digest gives both the hash and the size. Without one, only the size is read from the file
    // on disk, and packageSha256 keeps its default.
    if (const std::optional<PackageDigest> &digest = session.packageDigest()) {
        report.packageSha256 = digest->sha256;
        report.packageSize = digest->size;
    } else {
        report.packageSize = regularFileSize(package);
    }
    // A session that has no check time is stamped with the present UTC time, so checkedAt is never
    // null in the JSON.
    report.checkedAt =
        session.checkedAt().isValid() ? session.checkedAt() : QDateTime::currentDateTimeUtc();
    report.program = program;
    report.programVersion = qvn::programVersion();
    return report;
}

// The package appears only by its file name. The trailing newline makes each report one complete
// line.
QByteArray verificationJson(const VerificationReport &report) {
    return json::object(
               {{QLatin1String("package"), json::string(QFileInfo(report.package).fileName())},
                {QLatin1String("screen"), json::string(screenName(report.verdict))},
                {QLatin1String("error"), json::string(errorText(report))},
                {QLatin1String("checks"), checksJson(report.checks)},
                {QLatin1String("media"), mediaJson(report.media, report.savedTo)},
                {QLatin1String("mediaFacts"), mediaFactsJson(report.mediaFacts)},
                {QLatin1String("record"), recordJson(report.record)},
                {QLatin1String("packageName"), json::string(report.packageName)},
                {QLatin1String("packageSize"), json::number(report.packageSize)},
                {QLatin1String("packageSha256"), json::string(report.packageSha256)},
                {QLatin1String("checkedAt"), json::string(utcText(report.checkedAt))},
                {QLatin1String("program"), json::string(report.program)},
                {QLatin1String("programVersion"), json::string(report.programVersion)}}) +
           '\n';
}

// Each report's own newline is chopped before it goes into the array, and a single newline ends
// the whole object.
QByteArray verificationJsonOfAll(const QList<VerificationReport> &reports) {
    QList<QByteArray> objects;
    for (const VerificationReport &report : reports)
        objects << verificationJson(report).chopped(1);
    return json::object({{QLatin1String("packages"), json::array(objects)}}) + '\n';
}

} // namespace qvn
