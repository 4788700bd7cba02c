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
// details, the package file it read, and when and by what it was checked. A
// plain value.
struct VerificationReport {
    QString package; // the path as given; reports name only its file name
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
    // The SHA-256 of the package file's bytes as the check read them (64
    // lower-case hexadecimal digits); none when the check did not read the
    // whole file (it did not open, or the unlock stopped early).
    std::optional<QString> packageSha256;
    QDateTime checkedAt; // when the check ended, UTC
    QString program;     // "qvnproof", "QuorvaneFile Viewer"
    QString programVersion;

    // The session's state now, the package file's name, the digest and size
    // of the bytes its last unlock read (else the size on disk now), the time
    // its last open or unlock ended (else now) and this build's version. The
    // media's title and save name are cut to maxDetailCharacters and its
    // description to maxDetailDescriptionCharacters (with "…"), here and in
    // the record details built from them. Reads the session and the file
    // system (one stat); call it on the session's thread.
    static VerificationReport fromSession(const ViewerSession &session, const QString &package,
                                          const std::optional<QString> &savedTo,
                                          const QString &program);
};

// One JSON object on one line, and a newline. Keys, in this order: package
// (the package's file name), screen, error, checks [{name, status, detail}],
// media (null before an unlock: title, description, downloadName, mime,
// length, sha256, gpsLatitude, gpsLongitude, savedTo: the copy's file name),
// mediaFacts (null before an unlock: see mediaFactsJson),
// record (null when nothing opened: {"values": key → raw value,
// "signatureState": recordSignatureStateName, "signature": the record's
// Signature check {name, status, detail}, "covered": [keys the record's
// signature covers], "signed": [keys signed by the owner: the covered ones
// when the signature is confirmed, else none]}), packageName, packageSize,
// packageSha256, checkedAt ("yyyy-MM-ddTHH:mm:ssZ"), program, programVersion.
// No path beyond a file name is written. Texts are written as read (only cut
// as fromSession cuts them), never made safe to show.
QByteArray verificationJson(const VerificationReport &report);

// The reports of several packages checked one after another, as one JSON
// object on one line and a newline: {"packages": [each as verificationJson
// writes it, in the order given]}.
QByteArray verificationJsonOfAll(const QList<VerificationReport> &reports);

} // namespace qvn
