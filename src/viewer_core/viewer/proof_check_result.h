#pragma once

#include <QList>
#include <QString>

namespace qvn {

// One check line shown to the user: `name` ("File", "Signature" or "Public
// record"), `status` ("unchecked", "confirmed", "failed" or "absent") and
// `detail`, the sentence shown. Lists of lines are replaced whole.
struct ProofCheckResult {
    QString name;
    QString status;
    QString detail;

    friend bool operator==(const ProofCheckResult &, const ProofCheckResult &) = default;
};

// The fixed lines that the session shows around the computed File and
// Signature lines (those come from ProofChecks).
namespace ProofCheckLines {

// A freshly opened package, not yet unlocked.
inline ProofCheckResult fileAwaitingUnlock() {
    return {QStringLiteral("File"), QStringLiteral("unchecked"),
            QStringLiteral("Unlock the package to check the file.")};
}
inline ProofCheckResult signatureAwaitingUnlock() {
    return {QStringLiteral("Signature"), QStringLiteral("unchecked"),
            QStringLiteral("Unlock the package to check the signature.")};
}

// Always the third line; never computed by this viewer.
inline ProofCheckResult publicRecord() {
    return {QStringLiteral("Public record"), QStringLiteral("unchecked"),
            QStringLiteral("Not checked yet. This does not upload media.")};
}

// After a wrong password.
inline ProofCheckResult fileNotUnlocked() {
    return {QStringLiteral("File"), QStringLiteral("unchecked"),
            QStringLiteral("The package did not unlock.")};
}
inline ProofCheckResult signatureNotUnlocked() {
    return {QStringLiteral("Signature"), QStringLiteral("unchecked"),
            QStringLiteral("The package did not unlock.")};
}

// After an unlock whose media did not match the package fingerprint.
inline ProofCheckResult fileFingerprintMismatch() {
    return {QStringLiteral("File"), QStringLiteral("failed"),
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
