/*
 * Builds RecordDetails, the ordered list of labelled entries shown for a package, from its
 * preview, its record when present and the unlocked media when given. A DetailsBuilder holds the
 * growing result. Each entry carries its displayed text and raw value, whether the owner's
 * signature covers it, and whether that coverage counts, which needs a confirmed Signature check.
 * Container entries come first. With a record, the manifest, the manifest hash and the anchoring
 * entries follow, and the sealed texts come last.
 */
#include "verifier/checks/record_details.h"

#include "verifier/base/display_safe_text.h"
#include "verifier/base/errors.h"
#include "verifier/checks/proof_checks.h"
#include "verifier/crypto/eip55_address.h"
#include "verifier/domain/proof/proof_manifest.h"

#include <QJsonObject>
#include <QLocale>

#include <array>
#include <cmath>

namespace qvn {

namespace {

// Each free text is cut to maxDetailCharacters before it goes through displaySafeText, so the view
// gets bounded text.
QString shown(const QString &text) {
    return displaySafeText(boundedForDisplay(text, maxDetailCharacters));
}

// Uses a fixed locale, so the grouping is the same on every machine: 1234567 becomes 1,234,567.
QString groupedNumber(qint64 value) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
}

// Both sides go through normalizeHex64, and if either is invalid the entry is shown as not covered
// instead of failing.
bool sameFingerprint(const QString &manifestSha256, const QString &fingerprint) {
    try {
        return normalizeHex64(manifestSha256) == normalizeHex64(fingerprint);
    } catch (const InvalidArgumentError &) {
        return false;
    }
}

// Adds entries in order, each saying whether the record's signature covers
// it; a covered one is signed by the owner only when the Signature check
// confirmed the signature.
class DetailsBuilder {
public:
    DetailsBuilder(bool hasRecord, const ProofCheckResult &signature) {
        m_details.hasRecord = hasRecord;
        m_details.signature = signature;
        // The state is fixed when the builder is made, so every entry added later uses the same
        // signature outcome.
        m_details.signatureState = recordSignatureStateFor(signature, hasRecord);
    }

    void add(const char *key, const QString &label, const QString &value, const QJsonValue &raw,
             bool covered) {
        // An entry counts as signed only when it is covered and the state is signedByOwner.
        const bool confirmed = m_details.signatureState == RecordSignatureState::signedByOwner;
        m_details.entries.append({QString::fromLatin1(key), label, value, raw, covered,
                                  covered && confirmed, std::nullopt});
    }
    void addText(const char *key, const QString &label, const QString &raw, bool covered) {
        add(key, label, shown(raw), raw, covered);
    }
    void addNumber(const char *key, const QString &label, qint64 raw, bool covered) {
        add(key, label, QString::number(raw), raw, covered);
    }

    void addContainer(const ProofPackagePreview &preview);
    void addManifest(const ProofManifest &manifest);
    void addAnchoring(const ProofRecord &record);
    void addSealedTexts(const VerifiedProofMedia &media);

    RecordDetails take() { return std::move(m_details); }

private:
    RecordDetails m_details;
};

void DetailsBuilder::addContainer(const ProofPackagePreview &preview) {
    const std::optional<ProofRecord> &record = preview.record;
    // Container entries are covered only when there is a record and its manifest names the same
    // value, so a different MIME type leaves Media type uncovered.
    addText("fingerprint", QStringLiteral("Fingerprint (SHA-256)"), preview.fingerprint,
            record && sameFingerprint(record->manifest.media_sha256, preview.fingerprint));
    addText("mediaType", QStringLiteral("Media type"), preview.mime,
            record && record->manifest.mime == preview.mime);
    // Below 1000 bytes only the short text is shown. Otherwise both are shown, so 1234567 gives
    // "1.2 MB (1,234,567 bytes)".
    const QString size = preview.length < 1000 ? byteSizeText(preview.length)
                                               : QStringLiteral("%1 (%2 bytes)")
                                                     .arg(byteSizeText(preview.length),
                                                          groupedNumber(preview.length));
    add("size", QStringLiteral("Size"), size, preview.length,
        record && record->manifest.media_len == preview.length);
}

void DetailsBuilder::addManifest(const ProofManifest &manifest) {
    const QDateTime utc = manifest.captured_at.toUTC();
    // The shown text is in UTC, and the raw value comes from formatCapturedAtUtc.
    add("capturedAt", QStringLiteral("Captured"),
        utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss 'UTC'")), formatCapturedAtUtc(utc), true);
    // Set on the entry just added, and this is the only entry that carries a time.
    m_details.entries.last().time = utc; // rendered in local time by the view
    add("owner", QStringLiteral("Owner address"), addressForDisplay(manifest.owner_address),
        manifest.owner_address, true);
    addText("deviceKeyClass", QStringLiteral("Device key class"), manifest.device_key_class, true);
    // Block, block hash and chain appear only together, when the manifest has a lower bound.
    if (const std::optional<ProofLowerBound> &bound = manifest.lower_bound) {
        addNumber("lowerBoundBlock", QStringLiteral("Lower bound: block"), bound->block, true);
        addText("lowerBoundBlockHash", QStringLiteral("Lower bound: block hash"), bound->block_hash,
                true);
        addText("lowerBoundChain", QStringLiteral("Lower bound: chain"), bound->chain, true);
    }
}

void DetailsBuilder::addAnchoring(const ProofRecord &record) {
    // Anchoring entries are added as not covered by the signature.
    add("chain", QStringLiteral("Chain"), chainName(record.chain_id), record.chain_id, false);
    add("contract", QStringLiteral("Record contract"), addressForDisplay(record.contract_address),
        record.contract_address, false);
    if (record.chain_tx_hash)
        addText("anchorTransaction", QStringLiteral("Anchor transaction"), *record.chain_tx_hash,
                false);
    if (record.anchor_block_number)
        addNumber("anchorBlock", QStringLiteral("Anchor block"), *record.anchor_block_number,
                  false);
}

void DetailsBuilder::addSealedTexts(const VerifiedProofMedia &media) {
    if (!media.title.isEmpty())
        addText("title", QStringLiteral("Title"), media.title, false);
    // The description uses its own bound, maxDetailDescriptionCharacters, and passes true to
    // displaySafeText, unlike the other texts.
    if (!media.description.isEmpty())
        add("description", QStringLiteral("Description"),
            displaySafeText(boundedForDisplay(media.description, maxDetailDescriptionCharacters),
                            true),
            media.description, false);
    if (!media.downloadName.isEmpty())
        addText("saveName", QStringLiteral("Save name"), media.downloadName, false);
    // Added only when both coordinates exist, and the raw value keeps them apart in a JSON object.
    if (media.gpsLatitude && media.gpsLongitude)
        add("gpsPosition", QStringLiteral("GPS position"),
            shown(*media.gpsLatitude + QStringLiteral(", ") + *media.gpsLongitude),
            QJsonObject{{QStringLiteral("latitude"), *media.gpsLatitude},
                        {QStringLiteral("longitude"), *media.gpsLongitude}},
            false);
}

} // namespace

QString recordSignatureStateName(RecordSignatureState state) {
    switch (state) {
    case RecordSignatureState::signedByOwner:
        return QStringLiteral("signedByOwner");
    case RecordSignatureState::signatureFailed:
        return QStringLiteral("signatureFailed");
    case RecordSignatureState::noSignature:
        return QStringLiteral("noSignature");
    case RecordSignatureState::notChecked:
        return QStringLiteral("notChecked");
    case RecordSignatureState::noRecord:
        break;
    }
    return QStringLiteral("noRecord");
}

// A missing record wins over any signature line, and a line of another kind counts as not checked.
RecordSignatureState recordSignatureStateFor(const ProofCheckResult &signature, bool hasRecord) {
    if (!hasRecord)
        return RecordSignatureState::noRecord;
    if (signature.kind != CheckKind::signature)
        return RecordSignatureState::notChecked;
    switch (signature.status) {
    case CheckStatus::confirmed:
        return RecordSignatureState::signedByOwner;
    case CheckStatus::failed:
        return RecordSignatureState::signatureFailed;
    case CheckStatus::absent:
        return RecordSignatureState::noSignature;
    case CheckStatus::unchecked:
        break;
    }
    return RecordSignatureState::notChecked;
}

RecordDetails RecordDetails::of(const ProofPackagePreview &preview,
                                const VerifiedProofMedia *media) {
    // Runs the Signature check on the preview's own record.
    return of(preview, ProofChecks::signature(preview.record), media);
}

RecordDetails RecordDetails::of(const ProofPackagePreview &preview,
                                const ProofCheckResult &signature,
                                const VerifiedProofMedia *media) {
    DetailsBuilder builder(preview.record.has_value(), signature);
    builder.addContainer(preview);
    if (const std::optional<ProofRecord> &record = preview.record) {
        builder.addManifest(record->manifest);
        // The signature is over the manifest hash itself.
        builder.addText("manifestHash", QStringLiteral("Manifest hash (SHA-256)"),
                        record->manifest_hash, true);
        builder.addAnchoring(*record);
    }
    // media may be null, and then no sealed-text entries are added.
    if (media)
        builder.addSealedTexts(*media);
    return builder.take();
}

const RecordDetail *RecordDetails::find(QStringView key) const {
    // Searches in order, and the first entry with the key wins.
    for (const RecordDetail &entry : entries)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

QString chainName(qint64 chainId) {
    switch (chainId) {
    case 1:
        return QStringLiteral("Ethereum (1)");
    case 137:
        return QStringLiteral("Polygon (137)");
    case 80002:
        return QStringLiteral("Polygon Amoy (80002)");
    default:
        break;
    }
    // A chain without a name shows only its number, so 10 gives "10".
    return QString::number(chainId);
}

QString byteSizeText(qint64 bytes) {
    // 999 gives "999 bytes" and 0 gives "0 bytes".
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    static const std::array<const char *, 6> units = {"kB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes);
    // Divides by 1000 for each unit and stops at the first whose rounded value is below 1000.
    // Rounding first means 999950 bytes shows as "1.0 MB", not "1000.0 kB".
    for (const char *unit : units) {
        value /= 1000.0;
        const double rounded = std::round(value * 10.0) / 10.0;
        // EB is the last unit, so any larger value stays in EB.
        if (rounded < 1000.0 || unit == units.back())
            return QStringLiteral("%1 %2").arg(rounded, 0, 'f', 1).arg(QLatin1String(unit));
    }
    // Not reached, because the loop always returns at the last unit.
    return QString();
}

QString addressForDisplay(const QString &address) {
    // A valid address is shown with EIP-55 checksum casing; anything else is passed through shown.
    if (const std::optional<QString> checksummed = eip55Address(address))
        return *checksummed;
    return shown(address);
}

} // namespace qvn
