/*
 * Saves a verification report at a chosen path, as JSON when the name ends in ".json" in any
 * letter case and as PDF otherwise. JSON is checked against the destination, written whole into a
 * staging file beside it, then moved into place.
 */
#include "viewer/report_file.h"

#include "domain/errors.h"
#include "domain/export/private_file.h"
#include "domain/export/save_target.h"
#include "viewer/verification_report_pdf.h"

#include <QFile>

namespace qvn {

namespace {

void writeJson(const VerificationReport &report, const QString &destination) {
    if (const std::optional<QString> problem = saveTargetProblem(destination, report.package))
        throw FileSystemError(destination, *problem);
    const QString staged = stagingPathBeside(destination);
    PrivateFile file(staged, PrivateFile::Access::asUmaskAllows);
    file.write(verificationJson(report));
    file.commit();
    // If the move fails, the staged copy is removed before the error is rethrown.
    try {
        moveIntoPlace(staged, destination, report.package);
    } catch (...) {
        QFile::remove(staged);
        throw;
    }
}

} // namespace

bool isJsonReportPath(const QString &destination) {
    return destination.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

void writeVerificationReportFile(const VerificationReport &report, const QString &destination) {
    if (isJsonReportPath(destination))
        writeJson(report, destination);
    else
        writeVerificationReportPdf(report, destination);
}

} // namespace qvn
