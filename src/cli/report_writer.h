#pragma once

#include "domain/errors.h"
#include "domain/export/proof_package_restorer.h"
#include "viewer/proof_check_result.h"
#include "viewer/viewer_screen.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qvn {
class ViewerSession;
}

namespace qvn::cli {

// What verify reports: the session's state after the unlock (or after the
// failed open) and its verdict.
struct VerifyReport {
    QString package;
    ProofVerdict verdict = ProofVerdict::nothingOpen;
    std::optional<QString> error;
    std::optional<PackageError::Kind> errorKind;
    QList<ProofCheckResult> checks;
    std::optional<VerifiedProofMedia> media;
    std::optional<QString> savedTo;
};

VerifyReport verifyReportFrom(const ViewerSession &session, const QString &package,
                              const std::optional<QString> &savedTo);

// The name of the screen that the viewer shows for `verdict`: "match",
// "changed", "details", "unlock", "notFound" or "welcome".
QString screenName(ProofVerdict verdict);

// Text for people (package texts made safe to show) or one JSON object; both end with a newline.
QByteArray verifyText(const VerifyReport &report);
QByteArray verifyJson(const VerifyReport &report);

} // namespace qvn::cli
