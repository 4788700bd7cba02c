#include "verifier/report/verification_report.h"

#include "verifier/base/program_version.h"
#include "verifier/domain/json_text.h"
#include "verifier/facts/media_facts_json.h"
#include "verifier/session/viewer_screen.h"
#include "verifier/session/viewer_session.h"

#include <QFileInfo>

namespace qvn {

namespace {

std::optional<qint64> regularFileSize(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return info.size();
}

std::optional<QString> utcText(const QDateTime &time) {
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC().toString(Qt::ISODate);
}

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
                         {QLatin1String("savedTo"), json::string(savedTo)}});
}

QByteArray recordJson(const std::optional<RecordDetails> &record) {
    if (!record)
        return json::null();
    QByteArray values("{");
    QList<QByteArray> signedKeys;
    for (const RecordDetail &entry : record->entries) {
        if (values.size() > 1)
            values.append(',');
        values.append(json::string(entry.key)).append(':').append(json::value(entry.raw));
        if (entry.signedByOwner)
            signedKeys << json::string(entry.key);
    }
    values.append('}');
    return json::object(
        {{QLatin1String("values"), values}, {QLatin1String("signed"), json::array(signedKeys)}});
}

} // namespace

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
    report.media = session.verifiedMedia();
    report.mediaFacts = session.mediaFacts();
    report.savedTo = savedTo;
    if (const std::optional<ProofPackagePreview> &preview = session.preview())
        report.record = RecordDetails::of(*preview, report.media ? &*report.media : nullptr);
    report.packageName = QFileInfo(package).fileName();
    report.packageSize = regularFileSize(package);
    report.checkedAt = QDateTime::currentDateTimeUtc();
    report.program = program;
    report.programVersion = qvn::programVersion();
    return report;
}

QString screenName(ProofVerdict verdict) {
    return toString(viewerScreenFor(verdict)).section(QLatin1Char('.'), 1);
}

QByteArray verificationJson(const VerificationReport &report) {
    return json::object({{QLatin1String("package"), json::string(report.package)},
                         {QLatin1String("screen"), json::string(screenName(report.verdict))},
                         {QLatin1String("error"), json::string(report.error)},
                         {QLatin1String("checks"), checksJson(report.checks)},
                         {QLatin1String("media"), mediaJson(report.media, report.savedTo)},
                         {QLatin1String("mediaFacts"), mediaFactsJson(report.mediaFacts)},
                         {QLatin1String("record"), recordJson(report.record)},
                         {QLatin1String("packageName"), json::string(report.packageName)},
                         {QLatin1String("packageSize"), json::number(report.packageSize)},
                         {QLatin1String("checkedAt"), json::string(utcText(report.checkedAt))},
                         {QLatin1String("program"), json::string(report.program)},
                         {QLatin1String("programVersion"), json::string(report.programVersion)}}) +
           '\n';
}

} // namespace qvn
