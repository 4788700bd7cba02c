/*
 * Turns a CompareReport into either a table for people or one JSON object for programs. The text
 * form adds rows only for what is known: the fingerprints once the package opened, the signature
 * once checked, and the file's fingerprint and verdict once the file was read. The verdict
 * sentence is chosen by the match kind. In the unsigned case it says which missing or failing
 * signature left the fingerprint unsigned, and in the disagreement case it says whose fingerprint,
 * if any, the file carries. The JSON form writes every key each time, with null where the
 * comparison or signature is absent.
 */
#include "compare_report.h"

#include "text_table.h"

#include "verifier/domain/json_text.h"

namespace qvn::cli {

namespace {

QString recordText(const std::optional<QString> &recordSha256) {
    // A package without a proof record has no record fingerprint, so this phrase is shown instead
    // of a blank.
    return recordSha256.value_or(QStringLiteral("none (no proof record)"));
}

QString signatureText(const ProofCheckResult &signature) {
    return signature.statusName() + QStringLiteral(". ") + signature.detail;
}

// Why no valid owner signature covers the fingerprint the file has.
QString unsignedReason(const CheckedLooseCopy &comparison) {
    // Checked in order: no record at all, then a record with no signature, and otherwise a
    // signature that is present but fails, whose detail says why.
    if (!comparison.recordSha256)
        return QStringLiteral("no owner signature covers it: the package has no proof record.");
    if (comparison.signature.status == CheckStatus::absent)
        return QStringLiteral("no owner signature covers it: the record carries none.");
    return QStringLiteral("the record's signature over it does not hold: ") +
           comparison.signature.detail;
}

QString disagreementText(const CheckedLooseCopy &comparison) {
    // Stays "neither" when the file's fingerprint matches neither the header's nor the record's.
    QString which = QStringLiteral("neither");
    // A header match is tested first, so when both flags are set the header wording is used. For a
    // record match, a non-empty owner is what separates a confirmed signature from none.
    if (comparison.matchesPackage)
        which = QStringLiteral("the package header's, which no signature covers");
    else if (comparison.matchesRecord && !comparison.owner.isEmpty())
        which = QStringLiteral("the record's, which the owner %1 signed (signature confirmed)")
                    .arg(comparison.owner);
    else if (comparison.matchesRecord)
        which = QStringLiteral("the record's, which no valid owner signature covers");
    return QStringLiteral("record disagrees. The package header and its record name different "
                          "media; the file's fingerprint is %1.")
        .arg(which);
}

QString verdictText(const CheckedLooseCopy &comparison) {
    // Each match kind has its own sentence. recordDisagrees leaves the switch and is phrased by
    // disagreementText, which needs the two match flags.
    switch (comparison.match) {
    case LooseCopyMatch::signedFingerprint:
        return QStringLiteral("signed. The file is the media whose fingerprint the owner %1 "
                              "signed (signature confirmed).")
            .arg(comparison.owner);
    case LooseCopyMatch::unsignedFingerprint:
        return QStringLiteral("not signed. The file has the fingerprint written in the package, "
                              "but ") +
               unsignedReason(comparison);
    case LooseCopyMatch::differentBytes:
        return QStringLiteral(
            "different. The file is not the media this package names: its fingerprint differs.");
    case LooseCopyMatch::recordDisagrees:
        break;
    }
    return disagreementText(comparison);
}

QByteArray signatureJson(const std::optional<ProofCheckResult> &signature) {
    // A run that stopped before the record's signature was checked gives null here, and the key is
    // still written.
    if (!signature)
        return json::null();
    return json::object({{QLatin1String("name"), json::string(signature->name())},
                         {QLatin1String("status"), json::string(signature->statusName())},
                         {QLatin1String("detail"), json::string(signature->detail)}});
}

} // namespace

QByteArray compareText(const CompareReport &report) {
    QList<TableRow> rows = {{QStringLiteral("Package"), report.package},
                            {QStringLiteral("File"), report.file}};
    // Both fingerprint rows appear together, once the package opened. Without a record, the record
    // row then says none instead of disappearing.
    if (report.packageSha256) {
        rows.append({QStringLiteral("Package fingerprint"), *report.packageSha256});
        rows.append({QStringLiteral("Record fingerprint"), recordText(report.recordSha256)});
    }
    if (report.signature)
        rows.append({QStringLiteral("Signature"), signatureText(*report.signature)});
    // The file's fingerprint and the verdict exist only after the file was read; a run that
    // stopped earlier ends the table before these rows.
    if (const std::optional<CheckedLooseCopy> &comparison = report.comparison) {
        // Example: a 1024-byte file shows as its hash followed by "(1024 bytes)".
        rows.append({QStringLiteral("File fingerprint"), QStringLiteral("%1 (%2 bytes)")
                                                             .arg(comparison->fileSha256)
                                                             .arg(comparison->fileSize)});
        rows.append({QStringLiteral("Verdict"), verdictText(*comparison)});
    }
    return textTable(rows);
}

QByteArray compareJson(const CompareReport &report) {
    const std::optional<CheckedLooseCopy> &comparison = report.comparison;
    // Each key that depends on the comparison is tested on its own, so the set of keys never
    // changes. A trailing newline ends the object, as in the text form.
    return json::object(
               {{QLatin1String("package"), json::string(report.package)},
                {QLatin1String("file"), json::string(report.file)},
                {QLatin1String("error"), json::string(report.error)},
                {QLatin1String("verdict"),
                 comparison ? json::string(looseCopyMatchName(comparison->match)) : json::null()},
                {QLatin1String("matched"),
                 comparison ? json::string(matchedFingerprintName(comparison->matched()))
                            : json::null()},
                {QLatin1String("matchedSha256"),
                 comparison ? json::string(comparison->matchedSha256()) : json::null()},
                {QLatin1String("signature"), signatureJson(report.signature)},
                {QLatin1String("fileSha256"),
                 comparison ? json::string(comparison->fileSha256) : json::null()},
                {QLatin1String("fileLength"),
                 comparison ? json::number(comparison->fileSize) : json::null()},
                {QLatin1String("packageSha256"), json::string(report.packageSha256)},
                {QLatin1String("recordSha256"), json::string(report.recordSha256)}}) +
           '\n';
}

} // namespace qvn::cli
