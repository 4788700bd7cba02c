#pragma once

#include <QList>
#include <QString>

namespace qvn {

// Which check a line reports.
enum class CheckKind { file, signature, publicRecord };

// What the check found.
enum class CheckStatus { unchecked, confirmed, failed, absent };

// The words shown for each: "File", "Signature", "Public record"; "unchecked",
// "confirmed", "failed", "absent".
QString checkKindName(CheckKind kind);
QString checkStatusName(CheckStatus status);

// One check line shown to the user: its kind, its status and `detail`, the
// sentence shown. Lists of lines are replaced whole.
struct ProofCheckResult {
    CheckKind kind = CheckKind::file;
    CheckStatus status = CheckStatus::unchecked;
    QString detail;

    QString name() const { return checkKindName(kind); }
    QString statusName() const { return checkStatusName(status); }
    // The line as the viewer words it: name, " — ", status, ". ", detail.
    QString text() const;

    friend bool operator==(const ProofCheckResult &, const ProofCheckResult &) = default;
};

// The first line of `kind` in `lines`, or null.
const ProofCheckResult *findCheck(const QList<ProofCheckResult> &lines, CheckKind kind);

// The fixed lines that the session shows around the computed File and
// Signature lines (those come from ProofChecks).
namespace ProofCheckLines {

// A freshly opened package, not yet unlocked.
inline ProofCheckResult fileAwaitingUnlock() {
    return {CheckKind::file, CheckStatus::unchecked,
            QStringLiteral("Unlock the package to check the file.")};
}
inline ProofCheckResult signatureAwaitingUnlock() {
    return {CheckKind::signature, CheckStatus::unchecked,
            QStringLiteral("Unlock the package to check the signature.")};
}

// Always the third line; never computed by this viewer.
inline ProofCheckResult publicRecord() {
    return {CheckKind::publicRecord, CheckStatus::unchecked,
            QStringLiteral("Not checked yet. This does not upload media.")};
}

// After a wrong password.
inline ProofCheckResult fileNotUnlocked() {
    return {CheckKind::file, CheckStatus::unchecked, QStringLiteral("The package did not unlock.")};
}
inline ProofCheckResult signatureNotUnlocked() {
    return {CheckKind::signature, CheckStatus::unchecked,
            QStringLiteral("The package did not unlock.")};
}

// After an unlock whose media did not match the package fingerprint.
inline ProofCheckResult fileFingerprintMismatch() {
    return {CheckKind::file, CheckStatus::failed,
            QStringLiteral(
                "The unlocked media does not match the fingerprint recorded in this backup.")};
}

// The three lines of a freshly opened package, in order.
inline QList<ProofCheckResult> initialLines() {
    return {fileAwaitingUnlock(), signatureAwaitingUnlock(), publicRecord()};
}

// The three lines after a wrong password, in order.
inline QList<ProofCheckResult> notUnlockedLines() {
    return {fileNotUnlocked(), signatureNotUnlocked(), publicRecord()};
}

} // namespace ProofCheckLines
} // namespace qvn
