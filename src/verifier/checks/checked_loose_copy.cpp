/*
 * Turns a fingerprint comparison of a loose file into a CheckedLooseCopy. It copies the
 * comparison, classifies the match against the Signature check and fills in the owner only when
 * that check is confirmed. It also records whether an unlock decrypted media with the file's
 * fingerprint. The name functions give the fixed text for each enum value, and matched and
 * matchedSha256 report which package fingerprint the file equals.
 */
#include "verifier/checks/checked_loose_copy.h"

namespace qvn {

namespace {

// Disagreement between header and record is tested first, so it wins even when the file matches
// one of them. After that, a file that does not match the header is differentBytes, even if it
// matches the record.
LooseCopyMatch matchFor(const LooseCopyComparison &comparison, const ProofCheckResult &signature) {
    if (comparison.verdict == LooseCopyVerdict::recordDisagrees)
        return LooseCopyMatch::recordDisagrees;
    if (!comparison.matchesPackage)
        return LooseCopyMatch::differentBytes;
    // The header and the record (if any) name the file's fingerprint; the
    // record's signature vouches for it only when it is confirmed.
    const bool confirmed =
        signature.kind == CheckKind::signature && signature.status == CheckStatus::confirmed;
    // Needs both a confirmed signature and a record match, so a confirmed signature with
    // matchesRecord false still gives unsignedFingerprint.
    return confirmed && comparison.matchesRecord ? LooseCopyMatch::signedFingerprint
                                                 : LooseCopyMatch::unsignedFingerprint;
}

// The manifest's owner as the Signature check recovers it when confirmed.
QString ownerAddress(const ProofRecord &record) {
    // The address is trimmed, lower-cased and stripped of one leading 0x, and then 0x is put back,
    // so " 0xAbC " becomes "0xabc".
    QString address = record.manifest.owner_address.trimmed().toLower();
    if (address.startsWith(QLatin1String("0x")))
        address.remove(0, 2);
    return QStringLiteral("0x") + address;
}

} // namespace

QString looseCopyMatchName(LooseCopyMatch match) {
    switch (match) {
    case LooseCopyMatch::signedFingerprint:
        return QStringLiteral("signedFingerprint");
    case LooseCopyMatch::unsignedFingerprint:
        return QStringLiteral("unsignedFingerprint");
    case LooseCopyMatch::differentBytes:
        return QStringLiteral("differentBytes");
    case LooseCopyMatch::recordDisagrees:
        // The last value falls through to the return after the switch, which also covers any value
        // outside the enum.
        break;
    }
    return QStringLiteral("recordDisagrees");
}

QString matchedFingerprintName(MatchedFingerprint matched) {
    switch (matched) {
    case MatchedFingerprint::none:
        return QStringLiteral("none");
    case MatchedFingerprint::header:
        return QStringLiteral("header");
    case MatchedFingerprint::record:
        return QStringLiteral("record");
    case MatchedFingerprint::headerAndRecord:
        break;
    }
    return QStringLiteral("headerAndRecord");
}

MatchedFingerprint CheckedLooseCopy::matched() const {
    if (matchesPackage && matchesRecord)
        return MatchedFingerprint::headerAndRecord;
    if (matchesPackage)
        return MatchedFingerprint::header;
    return matchesRecord ? MatchedFingerprint::record : MatchedFingerprint::none;
}

std::optional<QString> CheckedLooseCopy::matchedSha256() const {
    // The header's fingerprint is checked first, so a file matching both reports packageSha256.
    if (matchesPackage)
        return packageSha256;
    if (matchesRecord)
        return recordSha256;
    return std::nullopt;
}

CheckedLooseCopy CheckedLooseCopy::of(const LooseCopyComparison &comparison,
                                      const std::optional<ProofRecord> &record,
                                      const ProofCheckResult &signature,
                                      const std::optional<QString> &unlockedSha256) {
    CheckedLooseCopy checked;
    // Assigns the whole base part in one step, copying every comparison field.
    static_cast<LooseCopyComparison &>(checked) = comparison;
    checked.signature = signature;
    checked.match = matchFor(comparison, signature);
    if (record && signature.kind == CheckKind::signature &&
        signature.status == CheckStatus::confirmed)
        checked.owner = ownerAddress(*record);
    // Only the unlock's fingerprint is trimmed and lower-cased, while comparison.fileSha256 is
    // compared as stored. No unlock gives false.
    checked.sealedMediaShown =
        unlockedSha256 && unlockedSha256->trimmed().toLower() == comparison.fileSha256;
    return checked;
}

} // namespace qvn
