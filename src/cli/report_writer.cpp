/*
 * Turns a verification report into the text printed for people: check lines, an error, media
 * facts, the saved path and a verdict sentence, with package-derived texts passed through
 * displaySafeText. The block form puts the package path and hash first.
 */
#include "report_writer.h"

#include "facts_report.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/checks/record_details.h"

#include <QStringList>

namespace qvn::cli {

namespace {

// nothingOpen breaks out to the sentence after the switch, which any other value also reaches.
QString verdictSentence(ProofVerdict verdict) {
    switch (verdict) {
    case ProofVerdict::match:
        return QStringLiteral("match. This copy matches its Quorvane record.");
    case ProofVerdict::changed:
        return QStringLiteral("changed. This copy does not match its Quorvane record.");
    case ProofVerdict::notConfirmed:
        return QStringLiteral("details. Not every check is confirmed; see the lines above.");
    case ProofVerdict::locked:
        return QStringLiteral("unlock. The package did not unlock.");
    case ProofVerdict::notFound:
        return QStringLiteral("not found. No Quorvane record found for this .qvnproof.");
    case ProofVerdict::nothingOpen:
        break;
    }
    return QStringLiteral("nothing open.");
}

QString safe(const QString &text) {
    return displaySafeText(text);
}

QByteArray lines(const QStringList &lines) {
    // Joins with newlines and adds a final one, so an empty list gives a single newline.
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// The save name comes cut from the report; the MIME type is cut here.
QString mediaLine(const VerifiedProofMedia &media) {
    // The first arg fills name and type in one pass, so a "%2" inside the name is not replaced;
    // the length then fills %3.
    return QStringLiteral("Media: %1 (%2, %3 bytes)")
        .arg(safe(media.downloadName),
             safe(boundedForDisplay(media.preview.mime, maxDetailCharacters)))
        .arg(media.preview.length);
}

} // namespace

QByteArray verifyText(const VerificationReport &report) {
    QStringList text;
    for (const ProofCheckResult &line : report.checks)
        text << safe(line.text());
    if (report.error)
        text << QStringLiteral("Error: ") + safe(*report.error);
    if (report.media)
        text << mediaLine(*report.media);
    text << factsText(report.mediaFacts);
    if (report.savedTo)
        text << QStringLiteral("Saved to: ") + safe(*report.savedTo);
    // The verdict line always comes last.
    text << QStringLiteral("Verdict: ") + verdictSentence(report.verdict);
    return lines(text);
}

QByteArray verifyBlockText(const VerificationReport &report) {
    QStringList head{QStringLiteral("Package: ") + safe(report.package)};
    if (report.packageSha256)
        head << QStringLiteral("Package SHA-256: ") + *report.packageSha256;
    return lines(head) + verifyText(report);
}

} // namespace qvn::cli
