#pragma once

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
// failed open) and the screen that the viewer shows for it.
struct VerifyReport {
    QString package;
    ViewerScreen screen = ViewerScreen::welcome;
    std::optional<QString> error;
    QList<ProofCheckResult> checks;
    std::optional<VerifiedProofMedia> media;
    std::optional<QString> savedTo;
};

VerifyReport verifyReportFrom(const ViewerSession &session, const QString &package,
                              const std::optional<QString> &savedTo);

// "match", "changed", "details", "unlock", "notFound" or "welcome".
QString screenName(ViewerScreen screen);

// One check line as the viewer words it: name, " — ", status, ". ", detail.
QString checkLineText(const ProofCheckResult &line);

// Text for people (package texts made safe to show) or one JSON object; both end with a newline.
QByteArray verifyText(const VerifyReport &report);
QByteArray verifyJson(const VerifyReport &report);

} // namespace qvn::cli
