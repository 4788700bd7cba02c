#pragma once

#include "verifier/base/errors.h"
#include "verifier/checks/proof_check_result.h"
#include "verifier/checks/proof_verdict.h"
#include "verifier/checks/record_details.h"
#include "verifier/domain/export/proof_package_restorer.h"
#include "verifier/facts/media_facts_result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace qvn {

class ViewerSession;

// What a check of one package found, for its reports (qvnproof verify
// --json, the viewer's saved JSON and PDF): the session's state after the
// unlock (or after the failed open), its verdict, the package's record
// details, and when and by what it was checked. A plain value.
struct VerificationReport {
    QString package; // the path as given
    ProofVerdict verdict = ProofVerdict::nothingOpen;
    std::optional<QString> error;
    std::optional<PackageError::Kind> errorKind;
    QList<ProofCheckResult> checks;
    std::optional<VerifiedProofMedia> media;
    // What the media says about itself, as the session had it; none without media.
    std::optional<MediaFactsResult> mediaFacts;
    std::optional<QString> savedTo;
    // None when no package opened.
    std::optional<RecordDetails> record;
    QString packageName;               // the package's file name
    std::optional<qint64> packageSize; // bytes on disk; none when it is no regular file
    QDateTime checkedAt;               // UTC
    QString program;                   // "qvnproof", "QuorvaneFile Viewer"
    QString programVersion;

    // The session's state now, the package file's name and size as they are
    // now, the current time and this build's version. Reads the session and
    // the file system (one stat); call it on the session's thread.
    static VerificationReport fromSession(const ViewerSession &session, const QString &package,
                                          const std::optional<QString> &savedTo,
                                          const QString &program);
};

// The name of the screen that the viewer shows for `verdict`: "match",
// "changed", "details", "unlock", "notFound" or "welcome".
QString screenName(ProofVerdict verdict);

// One JSON object and a newline. Keys, in this order: package, screen,
// error, checks [{name, status, detail}], media (null before an unlock:
// title, description, downloadName, mime, length, sha256, gpsLatitude,
// gpsLongitude, savedTo), mediaFacts (null before an unlock: see
// mediaFactsJson), record (null when nothing opened: {"values": key →
// raw value, "signed": [keys the owner's signature covers]}), packageName,
// packageSize, checkedAt ("yyyy-MM-ddTHH:mm:ssZ"), program, programVersion.
// Texts are written as read, never made safe to show.
QByteArray verificationJson(const VerificationReport &report);

} // namespace qvn
