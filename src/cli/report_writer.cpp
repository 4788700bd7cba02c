#include "report_writer.h"

#include "json_text.h"

#include "domain/proof/proof_manifest.h"
#include "viewer/display_safe_text.h"
#include "viewer/viewer_session.h"

#include <QStringList>

namespace qvn::cli {

namespace {

QString verdictSentence(ProofVerdict verdict) {
    switch (verdict) {
    case ProofVerdict::match:
        return QStringLiteral("match. This copy matches its Quorvane record.");
    case ProofVerdict::changed:
        return QStringLiteral("changed. This copy does not match its Quorvane record.");
    case ProofVerdict::notConfirmed:
        return QStringLiteral("details. Not every check is confirmed; see the lines above.");
    case ProofVerdict::locked:
        return QStringLiteral("unlock. The package did not unlock.");
    case ProofVerdict::notFound:
        return QStringLiteral("not found. No Quorvane record found for this .qvnproof.");
    case ProofVerdict::nothingOpen:
        break;
    }
    return QStringLiteral("nothing open.");
}

QString safe(const QString &text) {
    return displaySafeText(text);
}

QByteArray lines(const QStringList &lines) {
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QString mediaLine(const VerifiedProofMedia &media) {
    return QStringLiteral("Media: %1 (%2, %3 bytes)")
        .arg(safe(media.downloadName), safe(media.preview.mime))
        .arg(media.preview.length);
}

QByteArray checkJson(const ProofCheckResult &line) {
    return json::object({{QLatin1String("name"), json::string(line.name())},
                         {QLatin1String("status"), json::string(line.statusName())},
                         {QLatin1String("detail"), json::string(line.detail)}});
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

} // namespace

VerifyReport verifyReportFrom(const ViewerSession &session, const QString &package,
                              const std::optional<QString> &savedTo) {
    return {package,          session.verdict(),       session.error(), session.errorKind(),
            session.checks(), session.verifiedMedia(), savedTo};
}

QString screenName(ProofVerdict verdict) {
    return toString(viewerScreenFor(verdict)).section(QLatin1Char('.'), 1);
}

QByteArray verifyText(const VerifyReport &report) {
    QStringList text;
    for (const ProofCheckResult &line : report.checks)
        text << safe(line.text());
    if (report.error)
        text << QStringLiteral("Error: ") + safe(*report.error);
    if (report.media)
        text << mediaLine(*report.media);
    if (report.savedTo)
        text << QStringLiteral("Saved to: ") + safe(*report.savedTo);
    text << QStringLiteral("Verdict: ") + verdictSentence(report.verdict);
    return lines(text);
}

QByteArray verifyJson(const VerifyReport &report) {
    QList<QByteArray> checks;
    for (const ProofCheckResult &line : report.checks)
        checks << checkJson(line);
    return json::object({{QLatin1String("package"), json::string(report.package)},
                         {QLatin1String("screen"), json::string(screenName(report.verdict))},
                         {QLatin1String("error"), json::string(report.error)},
                         {QLatin1String("checks"), json::array(checks)},
                         {QLatin1String("media"), mediaJson(report.media, report.savedTo)}}) +
           '\n';
}

} // namespace qvn::cli
