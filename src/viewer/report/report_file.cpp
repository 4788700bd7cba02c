/*
 * Saves a verification report as JSON or PDF, chosen by the destination's name, for one package or
 * several. The JSON paths hand bytes to saveBytes with the package path, as the PDF writers do,
 * and several reports are held against every package before anything is written.
 */
#include "viewer/report/report_file.h"

#include "verifier/domain/export/save_target.h"
#include "viewer/report/verification_report_pdf.h"

namespace qvn {

namespace {

void writeJson(const VerificationReport &report, const QString &destination) {
    // The package path goes with the bytes, as the PDF writer does.
    saveBytes(verificationJson(report), destination, report.package);
}

} // namespace

bool isJsonReportPath(const QString &destination) {
    // "Report.JSON" counts as JSON; "report.json.pdf" does not.
    return destination.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}

void writeVerificationReportFile(const VerificationReport &report, const QString &destination) {
    if (isJsonReportPath(destination))
        writeJson(report, destination);
    else
        writeVerificationReportPdf(report, destination);
}

void writeVerificationReportsFile(const QList<VerificationReport> &reports,
                                  const QString &destination) {
    if (!isJsonReportPath(destination)) {
        // The PDF writer does its own refusal against every package.
        writeVerificationReportsPdf(reports, destination);
        return;
    }
    // Also throws on an empty list, before constFirst could be reached.
    refuseOverAnyPackage(reports, destination);
    saveBytes(verificationJsonOfAll(reports), destination, reports.constFirst().package);
}

} // namespace qvn
