#pragma once

#include "verifier/report/verification_report.h"

#include <QString>

namespace qvn {

// Whether a report saved as `destination` is written as JSON: a name ending
// in ".json", in any letter case. Any other name gets the PDF.
bool isJsonReportPath(const QString &destination);

// Writes `report` to `destination`, JSON or PDF by its name, the way the
// PDF is written (beside it first, then moved into place; a destination that
// saveTargetProblem refuses is refused before anything is written). Call it
// on the application's thread. Raises FileSystemError.
void writeVerificationReportFile(const VerificationReport &report, const QString &destination);

} // namespace qvn
