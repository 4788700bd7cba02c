#pragma once

#include "verifier/checks/proof_check_result.h"
#include "verifier/domain/export/proof_package_restorer.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace qvn {

// One fact about a package for its details panel and its reports.
struct RecordDetail {
    // Stable, for code and JSON: "fingerprint", "mediaType", "size",
    // "capturedAt", "owner", "deviceKeyClass", "lowerBoundBlock",
    // "lowerBoundBlockHash", "lowerBoundChain", "manifestHash", "chain",
    // "contract", "anchorTransaction", "anchorBlock", "title", "description",
    // "saveName", "gpsPosition".
    QString key;
    // For people: "Fingerprint (SHA-256)".
    QString label;
    // For display: texts from the package made safe to show and cut to a
    // bounded length (a description keeps its line breaks), numbers and
    // addresses formatted ("Polygon (137)", EIP-55 addresses, "1.4 MB (…)").
    QString value;
    // For machines: the value as the package holds it, never neutralised
    // (text, or an integer for sizes and numbers; the GPS position is an
    // object with "latitude" and "longitude" texts).
    QJsonValue raw;
    // True when the record's signature covers this very value: it is part of
    // the signed manifest (and, for fingerprint, media type and size, the
    // manifest says the same as the container). Whether the owner signed it
    // is the Signature check's answer: RecordDetails::signatureState.
    bool coveredBySignature = false;
    // Covered, and the Signature check confirmed the owner's signature: the
    // one case in which the value is signed by the owner.
    bool signedByOwner = false;
    // "capturedAt" only: the capture time in UTC, for rendering in local time.
    std::optional<QDateTime> time;

    friend bool operator==(const RecordDetail &, const RecordDetail &) = default;
};

// What the record's Signature check makes of the values its signature covers.
enum class RecordSignatureState {
    signedByOwner,   // confirmed: the signature recovers to the manifest's owner
    signatureFailed, // the record's signature fails or could not be checked
    noSignature,     // the record carries no owner signature
    notChecked,      // the Signature check has not run
    noRecord,        // no proof record: no value is covered
};

// "signedByOwner", "signatureFailed", "noSignature", "notChecked", "noRecord".
QString recordSignatureStateName(RecordSignatureState state);

// The state a Signature line gives a package with or without a record.
RecordSignatureState recordSignatureStateFor(const ProofCheckResult &signature, bool hasRecord);

// What the details panel lists for a package, in display order. Built from
// what inspection read, the record's Signature check (which needs no
// password) and, after an unlock, the verified media's sealed texts. A plain
// value; building it is pure and thread-safe.
//
// Every package has fingerprint, media type and size. A package with a proof
// record adds the capture time, owner, device key class, lower bound (when
// present), manifest hash, chain, record contract and anchor transaction and
// block (when present). After an unlock: title and description (when not
// empty), save name and GPS position (when present), none of them covered.
struct RecordDetails {
    QList<RecordDetail> entries;
    bool hasRecord = false;
    // The Signature check of the record (ProofChecks::signature), and what it
    // makes of the covered entries: the heading over them.
    ProofCheckResult signature = ProofCheckLines::signatureAwaitingUnlock();
    RecordSignatureState signatureState = RecordSignatureState::noRecord;

    // `signature` is the Signature check of the preview's record; `media`,
    // when given, is the unlock of the same package.
    static RecordDetails of(const ProofPackagePreview &preview, const ProofCheckResult &signature,
                            const VerifiedProofMedia *media = nullptr);
    // The same, running the Signature check on the preview's record here.
    static RecordDetails of(const ProofPackagePreview &preview,
                            const VerifiedProofMedia *media = nullptr);

    // The entry with `key`, or null.
    const RecordDetail *find(QStringView key) const;

    friend bool operator==(const RecordDetails &, const RecordDetails &) = default;
};

// The longest texts shown: longer ones are cut with "…".
inline constexpr qsizetype maxDetailCharacters = 1000;
inline constexpr qsizetype maxDetailDescriptionCharacters = 20000;

// "Polygon (137)", "Polygon Amoy (80002)", "Ethereum (1)"; other chains as
// their number alone.
QString chainName(qint64 chainId);

// A size in decimal units with one decimal: "512 bytes", "1 byte",
// "48.2 kB", "1.4 MB", "3.0 GB".
QString byteSizeText(qint64 bytes);

// An address as shown: its EIP-55 form when it is 40 hexadecimal digits
// (with or without "0x"), otherwise the text as read made safe to show.
QString addressForDisplay(const QString &address);

} // namespace qvn
