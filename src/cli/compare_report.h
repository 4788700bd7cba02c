#pragma once

#include "verifier/checks/checked_loose_copy.h"
#include "verifier/checks/proof_check_result.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qvn::cli {

// What compare reports: the package and the file it was asked about, the
// failure that stopped it (if any), the package's fingerprints and its
// record's Signature check once it opened, and the comparison once the file
// was read.
struct CompareReport {
    QString package;
    QString file;
    std::optional<QString> error;
    std::optional<QString> packageSha256;
    std::optional<QString> recordSha256;
    std::optional<ProofCheckResult> signature;
    std::optional<CheckedLooseCopy> comparison;
};

// Text for people (paths made safe to show) or one JSON object; both end with
// a newline. The JSON keys are always present, null where nothing is known:
// package, file, error, verdict (looseCopyMatchName), matched
// (matchedFingerprintName), matchedSha256, signature ({name, status,
// detail}), fileSha256, fileLength, packageSha256, recordSha256.
QByteArray compareText(const CompareReport &report);
QByteArray compareJson(const CompareReport &report);

} // namespace qvn::cli
