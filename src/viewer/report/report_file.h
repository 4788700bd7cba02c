#pragma once

#include "verifier/report/verification_report.h"

#include <QList>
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

// The same for the reports of several packages in one file: JSON
// (verificationJsonOfAll) or one PDF with a section per package
// (verificationReportsPdf). A destination that is any of the packages is
// refused. Raises FileSystemError, std::invalid_argument for an empty list.
void writeVerificationReportsFile(const QList<VerificationReport> &reports,
                                  const QString &destination);

} // namespace qvn
