/*
 * Gives the display words for check kinds and statuses, composes the full text of a check line and
 * finds a line by kind in a list.
 */
#include "verifier/checks/proof_check_result.h"

namespace qvn {

QString checkKindName(CheckKind kind) {
    switch (kind) {
    case CheckKind::file:
        return QStringLiteral("File");
    case CheckKind::signature:
        return QStringLiteral("Signature");
    case CheckKind::publicRecord:
        return QStringLiteral("Public record");
    }
    // Reached only for a value outside the enum, and the name is then empty.
    return {};
}

QString checkStatusName(CheckStatus status) {
    switch (status) {
    case CheckStatus::unchecked:
        return QStringLiteral("unchecked");
    case CheckStatus::confirmed:
        return QStringLiteral("confirmed");
    case CheckStatus::failed:
        return QStringLiteral("failed");
    case CheckStatus::absent:
        return QStringLiteral("absent");
    }
    return {};
}

QString ProofCheckResult::text() const {
    // A confirmed signature line with detail "Signature recovers to 0xab." gives "Signature —
    // confirmed. Signature recovers to 0xab."
    return name() + QStringLiteral(" — ") + statusName() + QStringLiteral(". ") + detail;
}

const ProofCheckResult *findCheck(const QList<ProofCheckResult> &lines, CheckKind kind) {
    // Returns a pointer into lines, valid only while that list is alive and unchanged. When kinds
    // repeat, the first one wins.
    for (const ProofCheckResult &line : lines) {
        if (line.kind == kind)
            return &line;
    }
    return nullptr;
}

} // namespace qvn
