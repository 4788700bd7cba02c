/*
 * Renders verification reports as PDF: each report becomes an HTML section (verdict, error,
 * checks, record details, media facts, package footer), a QTextDocument lays that out onto an A4
 * QPdfWriter backed by an in-memory buffer, and the bytes go to saveBytes. Several reports share
 * one document, one numbered section each. Every text taken from a report passes through
 * displaySafeText and HTML escaping before it reaches the markup, and a destination is held
 * against each package before any layout is done.
 */
#include "viewer/report/verification_report_pdf.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/base/errors.h"
#include "verifier/checks/record_details.h"
#include "verifier/domain/export/save_target.h"
#include "verifier/facts/media_facts_text.h"
#include "viewer/app/theme/app_typography.h"

#include <QBuffer>
#include <QFont>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextOption>

#include <stdexcept>

namespace qvn {

namespace {

// Dots per inch the writer lays the pages out at.
constexpr int pdfResolution = 300;

QString html(const QString &text, bool multiline = false) {
    // Escaping comes before the newline replacement, otherwise the inserted <br> would itself be
    // escaped into visible text.
    QString escaped = displaySafeText(text, multiline).toHtmlEscaped();
    if (multiline)
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return escaped;
}

QString paragraph(const QString &text, const char *style = "") {
    // Text must already be escaped; the style goes in as written.
    return QStringLiteral("<p style=\"%1\">%2</p>").arg(QLatin1String(style), text);
}

QString checksHtml(const QList<ProofCheckResult> &checks) {
    QString out = QStringLiteral("<h3>Checks</h3>");
    for (const ProofCheckResult &line : checks)
        out += paragraph(html(line.text()));
    return out;
}

// The mark beside a value: what the record's Signature check makes of it.
QString markOf(const RecordDetail &entry, RecordSignatureState state) {
    // Values the signature does not cover get no mark whatever the signature's state.
    if (!entry.coveredBySignature)
        return QString();
    switch (state) {
    case RecordSignatureState::signedByOwner:
        return QStringLiteral("Signed by the owner");
    case RecordSignatureState::signatureFailed:
        return QStringLiteral("Signature failed");
    case RecordSignatureState::noSignature:
        return QStringLiteral("Not signed");
    // Both an unchecked signature and a missing record fall to "Signature not checked".
    case RecordSignatureState::notChecked:
    case RecordSignatureState::noRecord:
        break;
    }
    return QStringLiteral("Signature not checked");
}

QString detailRow(const RecordDetail &entry, RecordSignatureState state) {
    // The three columns add up to 100%; only the description keeps its line breaks.
    return QStringLiteral("<tr><td width=\"24%\" class=\"label\">%1</td>"
                          "<td width=\"60%\" class=\"value\">%2</td>"
                          "<td width=\"16%\" class=\"mark\">%3</td></tr>")
        .arg(entry.label.toHtmlEscaped(), html(entry.value, entry.key == u"description"),
             markOf(entry, state));
}

// What the marks mean, after the record's Signature check.
QString recordNote(const RecordDetails &record) {
    // One sentence explaining every mark that can appear in the table, picked by the signature's
    // state.
    switch (record.signatureState) {
    case RecordSignatureState::signedByOwner:
        return QStringLiteral("Signed by the owner: the record's signature covers this value and "
                              "the Signature check confirmed it (%1)")
            .arg(html(record.signature.detail));
    case RecordSignatureState::signatureFailed:
        return QStringLiteral("Signature failed: the record's signature covers this value, but "
                              "the Signature check failed (%1) The owner's signature vouches for "
                              "no value.")
            .arg(html(record.signature.detail));
    case RecordSignatureState::noSignature:
        return QStringLiteral("Not signed: the record's manifest holds this value, but the record "
                              "carries no owner signature. No value is signed.");
    case RecordSignatureState::notChecked:
        return QStringLiteral("Signature not checked: the record's signature covers this value, "
                              "but it was not checked. No value is marked as signed.");
    case RecordSignatureState::noRecord:
        // Falls through so the sentence below covers a package with no record.
        break;
    }
    return QStringLiteral("This package has no proof record: no value is signed.");
}

QString recordHtml(const std::optional<RecordDetails> &record) {
    // A package without record details gets no section at all, not even a heading.
    if (!record)
        return QString();
    QString out = QStringLiteral("<h3>Record details</h3><table width=\"100%\" cellpadding=\"3\">");
    for (const RecordDetail &entry : record->entries)
        out += detailRow(entry, record->signatureState);
    out += QStringLiteral("</table>");
    return out + paragraph(recordNote(*record), "font-size: 8pt; color: #555555;");
}

QString factRow(const MediaFact &fact) {
    return QStringLiteral("<tr><td width=\"24%\" class=\"label\">%1</td>"
                          "<td width=\"46%\" class=\"value\">%2</td>"
                          "<td width=\"30%\" class=\"source\">%3</td></tr>")
        .arg(fact.label.toHtmlEscaped(), html(fact.value), html(fact.source));
}

// What the media says about itself, apart from the checks: nothing of it is checked.
QString mediaFactsHtml(const std::optional<MediaFactsResult> &result) {
    if (!result)
        return QString();
    // Heading and lead are always written, so a report says when the facts could not be read.
    QString out = QStringLiteral("<h3>%1</h3>").arg(mediaFactsHeading()) +
                  paragraph(html(mediaFactsLead()), "font-size: 8pt; color: #555555;");
    if (!result->note().isEmpty())
        out += paragraph(html(result->note()));
    // In any state but read, the note is all there is: no table and no comparisons.
    if (result->state != MediaFactsResult::State::read)
        return out;
    out += QStringLiteral("<table width=\"100%\" cellpadding=\"3\">");
    for (const MediaFact &fact : result->facts.entries)
        out += factRow(fact);
    out += QStringLiteral("</table>") +
           paragraph(html(factComparisonsLead()), "font-size: 8pt; color: #555555;");
    for (const FactComparison &line : result->comparisons)
        out += paragraph(html(line.sentence));
    return out;
}

QString sizeText(const std::optional<qint64> &size) {
    if (!size)
        return QStringLiteral("size unknown");
    // An English (United States) locale fixes the digit grouping whatever the user's locale:
    // 1234567 bytes reads "1,234,567 bytes" after the short size.
    return QStringLiteral("%1, %2 bytes")
        .arg(byteSizeText(*size), QLocale(QLocale::English, QLocale::UnitedStates).toString(*size));
}

QString packageDigestHtml(const std::optional<QString> &sha256) {
    if (!sha256)
        return paragraph(QStringLiteral("SHA-256 of the package file: not computed (this check "
                                        "did not read the whole file)."));
    return paragraph(QStringLiteral("SHA-256 of the package file: <span class=\"digest\">%1</span>")
                         .arg(html(*sha256)));
}

QString footerHtml(const VerificationReport &report) {
    const QString checked =
        report.checkedAt.isValid()
            ? report.checkedAt.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'"))
            : QStringLiteral("an unknown time");
    return QStringLiteral("<h3>Package</h3>") +
           paragraph(QStringLiteral("%1 (%2)").arg(html(report.packageName),
                                                   sizeText(report.packageSize))) +
           packageDigestHtml(report.packageSha256) +
           paragraph(QStringLiteral("Checked on %1 with %2 %3.")
                         .arg(checked, html(report.program), html(report.programVersion)));
}

// One package's findings under `heading`.
QString sectionHtml(const VerificationReport &report, const QString &heading) {
    // The verdict sentence leads, larger and bolder; any error follows with its line breaks kept.
    QString out = heading + paragraph(html(reportVerdictSentence(report.verdict)),
                                      "font-size: 13pt; font-weight: 600;");
    if (report.error)
        out += paragraph(html(*report.error, true));
    return out + checksHtml(report.checks) + recordHtml(report.record) +
           mediaFactsHtml(report.mediaFacts) + footerHtml(report);
}

QString reportHtml(const VerificationReport &report) {
    return sectionHtml(report, QStringLiteral("<h1>Verification report</h1>"));
}

// A title with how many packages, then a section of each, every one after the
// first from a page of its own.
QString reportsHtml(const QList<VerificationReport> &reports) {
    QString out = QStringLiteral("<h1>Verification report</h1>") +
                  paragraph(QStringLiteral("%1 packages checked one after another, each in a "
                                           "section of its own.")
                                .arg(reports.size()));
    for (qsizetype i = 0; i < reports.size(); ++i) {
        // The heading's style is filled first, then the number (i + 1, so from 1) and the name;
        // the name goes last so a percent sign in it is never read as a placeholder. Only sections
        // after the first start a new page.
        const QString heading = QStringLiteral("<h2 style=\"%1\">%2. %3</h2>")
                                    .arg(QLatin1String(i > 0 ? "page-break-before: always;" : ""))
                                    .arg(i + 1)
                                    .arg(html(reports.at(i).packageName));
        out += sectionHtml(reports.at(i), heading);
    }
    return out;
}

// Inter without ligatures and contextual forms: text copied or extracted from
// the PDF then reads as written ("fi", not one ligature character; a hyphen
// between digits, not an alternate glyph with no character behind it).
QFont reportFont() {
    QFont font(QStringLiteral("Inter"));
    // 9 points, matching the body size in the style sheet.
    font.setPointSizeF(9);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QString styleSheet() {
    // Values and digests are set in Space Mono at 7pt, so long hexadecimal fingerprints stay
    // aligned and fit their column.
    return QStringLiteral("body { font-size: 9pt; }"
                          "h1 { font-size: 18pt; } h2 { font-size: 14pt; } h3 { font-size: 11pt; }"
                          "td.label { color: #444444; }"
                          "td.value { font-family: 'Space Mono'; font-size: 7pt; }"
                          "td.mark { font-size: 8pt; font-weight: 600; }"
                          "span.digest { font-family: 'Space Mono'; font-size: 7pt; }"
                          "td.source { font-size: 7pt; color: #555555; }");
}

} // namespace

QString reportVerdictSentence(ProofVerdict verdict) {
    switch (verdict) {
    case ProofVerdict::match:
        return QStringLiteral("Match: this copy matches its Quorvane record.");
    case ProofVerdict::changed:
        return QStringLiteral("Changed: this copy does not match its Quorvane record.");
    case ProofVerdict::notConfirmed:
        return QStringLiteral("Not every check is confirmed; see the check lines below.");
    case ProofVerdict::locked:
        return QStringLiteral("The package did not unlock: its media was not checked.");
    case ProofVerdict::notFound:
        return QStringLiteral("No Quorvane record found for this .qvnproof.");
    case ProofVerdict::nothingOpen:
        break;
    }
    return QStringLiteral("No package was checked.");
}

namespace {

QByteArray pdfOf(const QString &documentHtml, const QString &title, const QString &creator) {
    // Registered before any font is used, so the names Inter and Space Mono resolve when the
    // document is laid out.
    registerAppFonts();
    QByteArray pdf;
    // The writer fills `pdf` through this buffer; nothing touches disk here.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(pdfResolution);
    // No margins of the writer's own: printing gives the document 2 cm on every side.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    writer.setTitle(title);
    writer.setCreator(creator);
    QTextDocument document;
    document.setDefaultFont(reportFont());
    QTextOption wrapping = document.defaultTextOption();
    // Long unbroken values such as digests may break mid-word instead of running past the page
    // edge.
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(wrapping);
    document.setDefaultStyleSheet(styleSheet());
    document.setHtml(documentHtml);
    // Printing ends the writer's painter, which completes the PDF in the buffer before it is
    // returned.
    document.print(&writer);
    return pdf;
}

QString creatorOf(const VerificationReport &report) {
    // Program name and version joined by a space, written as the PDF's creator.
    return report.program + QLatin1Char(' ') + report.programVersion;
}

} // namespace

QByteArray verificationReportPdf(const VerificationReport &report) {
    return pdfOf(reportHtml(report),
                 QStringLiteral("Verification report: ") + displaySafeText(report.packageName),
                 creatorOf(report));
}

QByteArray verificationReportsPdf(const QList<VerificationReport> &reports) {
    // Checked before the title and creator, which need a first report.
    if (reports.isEmpty())
        throw std::invalid_argument("reports: no package to report on");
    return pdfOf(reportsHtml(reports),
                 QStringLiteral("Verification report: %1 packages").arg(reports.size()),
                 creatorOf(reports.constFirst()));
}

void writeVerificationReportsPdf(const QList<VerificationReport> &reports,
                                 const QString &destination) {
    // Every package is checked before the combined PDF is laid out, so a refused destination costs
    // no layout work.
    refuseOverAnyPackage(reports, destination);
    saveBytes(verificationReportsPdf(reports), destination, reports.constFirst().package);
}

void refuseOverAnyPackage(const QList<VerificationReport> &reports, const QString &destination) {
    // An empty list is refused first so callers can rely on constFirst afterwards.
    if (reports.isEmpty())
        throw std::invalid_argument("reports: no package to report on");
    // The first package that saveTargetProblem objects to raises its reason; the rest are not
    // checked.
    for (const VerificationReport &report : reports)
        if (const std::optional<QString> problem = saveTargetProblem(destination, report.package))
            throw FileSystemError(destination, *problem);
}

void writeVerificationReportPdf(const VerificationReport &report, const QString &destination) {
    // Refused before the PDF is laid out, not only after.
    if (const std::optional<QString> problem = saveTargetProblem(destination, report.package))
        throw FileSystemError(destination, *problem);
    // The package path goes to saveBytes as well, beside the bytes.
    saveBytes(verificationReportPdf(report), destination, report.package);
}

} // namespace qvn
