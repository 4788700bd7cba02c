#include "compare_report.h"

#include "text_table.h"

#include "verifier/domain/json_text.h"

namespace qvn::cli {

namespace {

QString recordText(const std::optional<QString> &recordSha256) {
    return recordSha256.value_or(QStringLiteral("none (no proof record)"));
}

QString verdictText(const LooseCopyComparison &comparison) {
    switch (comparison.verdict) {
    case LooseCopyVerdict::sameBytes:
        return QStringLiteral("same. The file is byte for byte the media sealed in this package.");
    case LooseCopyVerdict::differentBytes:
        return QStringLiteral("different. The file is not the media sealed in this package.");
    case LooseCopyVerdict::recordDisagrees:
        break;
    }
    const QString matched = comparison.matchesPackage  ? QStringLiteral("the package header's")
                            : comparison.matchesRecord ? QStringLiteral("the record's")
                                                       : QStringLiteral("neither");
    return QStringLiteral("record disagrees. The package header and its signed record name "
                          "different media; the file's fingerprint matches %1.")
        .arg(matched);
}

} // namespace

QByteArray compareText(const CompareReport &report) {
    QList<TableRow> rows = {{QStringLiteral("Package"), report.package},
                            {QStringLiteral("File"), report.file}};
    if (report.packageSha256) {
        rows.append({QStringLiteral("Package fingerprint"), *report.packageSha256});
        rows.append({QStringLiteral("Record fingerprint"), recordText(report.recordSha256)});
    }
    if (const std::optional<LooseCopyComparison> &comparison = report.comparison) {
        rows.append({QStringLiteral("File fingerprint"), QStringLiteral("%1 (%2 bytes)")
                                                             .arg(comparison->fileSha256)
                                                             .arg(comparison->fileSize)});
        rows.append({QStringLiteral("Verdict"), verdictText(*comparison)});
    }
    return textTable(rows);
}

QByteArray compareJson(const CompareReport &report) {
    const std::optional<LooseCopyComparison> &comparison = report.comparison;
    return json::object({{QLatin1String("package"), json::string(report.package)},
                         {QLatin1String("file"), json::string(report.file)},
                         {QLatin1String("error"), json::string(report.error)},
                         {QLatin1String("verdict"),
                          comparison ? json::string(looseCopyVerdictName(comparison->verdict))
                                     : json::null()},
                         {QLatin1String("fileSha256"),
                          comparison ? json::string(comparison->fileSha256) : json::null()},
                         {QLatin1String("fileLength"),
                          comparison ? json::number(comparison->fileSize) : json::null()},
                         {QLatin1String("packageSha256"), json::string(report.packageSha256)},
                         {QLatin1String("recordSha256"), json::string(report.recordSha256)}}) +
           '\n';
}

} // namespace qvn::cli
