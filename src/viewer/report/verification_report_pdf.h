#pragma once

#include "verifier/report/verification_report.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qvn {

// The verification report as a PDF for people: a title, the verdict in one
// sentence, every check line as the screen words it, the record details
// (a "Signed" mark where the owner's signature covers the value), the media
// facts (what the file says about itself, each with its source, and their
// comparisons with the package, set apart as unchecked), the
// package's file name and size, and when and with which program version it
// was checked. Package texts are made safe to show. Needs a
// QGuiApplication; call it on that application's thread (it registers the
// program's fonts there). Takes a fraction of a second.
QByteArray verificationReportPdf(const VerificationReport &report);

// Writes verificationReportPdf(report) to `destination`: into a hidden file
// beside it first, which takes its place only when complete. A destination
// that saveTargetProblem refuses (the package itself, a link, a folder,
// anything but a regular file, a folder that is missing or not writable) is
// refused before anything is written. Raises FileSystemError; nothing is
// left behind then.
void writeVerificationReportPdf(const VerificationReport &report, const QString &destination);

// The reports of several packages in one PDF: a title that says how many,
// then each package's findings as verificationReportPdf lays them out, in a
// numbered section from a new page, in the order given. Raises
// std::invalid_argument for an empty list. As verificationReportPdf, on the
// application's thread.
QByteArray verificationReportsPdf(const QList<VerificationReport> &reports);

// Writes verificationReportsPdf(reports) as writeVerificationReportPdf writes
// one, refusing a destination that is any of the packages.
void writeVerificationReportsPdf(const QList<VerificationReport> &reports,
                                 const QString &destination);

// Raises FileSystemError when saveTargetProblem refuses `destination` for any
// of the reports' packages, std::invalid_argument for an empty list.
void refuseOverAnyPackage(const QList<VerificationReport> &reports, const QString &destination);

// The verdict in one sentence, as the report puts it.
QString reportVerdictSentence(ProofVerdict verdict);

} // namespace qvn
