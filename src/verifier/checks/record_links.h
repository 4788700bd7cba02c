#pragma once

#include "verifier/domain/export/proof_package_restorer.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace qvn {

// A web page about a record detail that the details panel can open in the
// browser. Opening it is the user's choice: it sends what the address holds
// (a position, a transaction hash) to another site, and the viewer checks
// nothing online. `notice` says so, to be shown before the browser opens.
struct RecordLink {
    // The record detail the link belongs to: "gpsPosition" or "anchorTransaction".
    QString detailKey;
    QString label;  // "Show on map", "View the anchoring transaction"
    QUrl url;       // https only, built from parsed values, never from raw text
    QString site;   // the host the address leaves the computer for
    QString notice; // "Opening the map sends this position to www.openstreetmap.org. …"

    friend bool operator==(const RecordLink &, const RecordLink &) = default;
};

// The links that a package's details offer, in the order of the details: the
// anchoring transaction (when the record names a known chain and a well-formed
// transaction hash), then the map (when the unlocked media carries a GPS
// position). Pure and thread-safe.
QList<RecordLink> recordLinksOf(const ProofPackagePreview &preview,
                                const VerifiedProofMedia *media = nullptr);

// The OpenStreetMap page of a position, marked and at zoom 17:
// https://www.openstreetmap.org/?mlat=LAT&mlon=LON#map=17/LAT/LON, with both
// coordinates written anew with six decimals. None unless both texts are
// decimal numbers (an optional minus sign, digits, optionally a point and
// digits; nothing else, not even spaces) with the latitude in [-90, 90] and
// the longitude in [-180, 180].
std::optional<QUrl> mapUrlForPosition(QStringView latitude, QStringView longitude);

// The public explorer's page of a transaction: for chain 137 (Polygon)
// https://polygonscan.com/tx/0x…, for 80002 (Polygon Amoy)
// https://amoy.polygonscan.com/tx/0x…, for 1 (Ethereum) https://etherscan.io/tx/0x….
// None for any other chain, or unless `transactionHash` is "0x" and exactly
// 64 hexadecimal digits (written in lower case in the address).
std::optional<QUrl> explorerUrlForTransaction(qint64 chainId, QStringView transactionHash);

} // namespace qvn
