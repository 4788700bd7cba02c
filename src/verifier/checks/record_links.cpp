/*
 * Turns a package's proof record and unlocked media into web links: the anchor transaction's page
 * on a known block explorer, and a map page for the GPS position. Each public builder first parses
 * its input strictly, as a decimal coordinate within range or a 0x-prefixed 64-digit hash, and
 * then rebuilds the address from the parsed values, so no unchecked text reaches a URL.
 * recordLinksOf wraps each URL with its label, host and notice.
 */
#include "verifier/checks/record_links.h"

#include <QUrlQuery>

#include <array>
#include <cmath>

namespace qvn {

namespace {

// Longer texts are no coordinate anyone wrote down.
constexpr qsizetype maxCoordinateCharacters = 32;

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Digits, optionally followed by a point and digits.
bool isUnsignedDecimal(QStringView text) {
    // Only the first point splits the text: for "1.2.3" the fraction is "2.3", and its second
    // point fails the digit loop below.
    const qsizetype point = text.indexOf(u'.');
    const QStringView whole = point < 0 ? text : text.first(point);
    const QStringView fraction = point < 0 ? QStringView() : text.sliced(point + 1);
    // Rejects "", ".5", "1." and "." alike.
    if (whole.isEmpty() || (point >= 0 && fraction.isEmpty()))
        return false;
    for (const QStringView part : {whole, fraction})
        for (const QChar c : part)
            if (!isDigit(c))
                return false;
    return true;
}

// The number a coordinate text writes, when it is a plain decimal within
// [-limit, limit].
std::optional<double> coordinate(QStringView text, double limit) {
    if (text.isEmpty() || text.size() > maxCoordinateCharacters)
        return std::nullopt;
    // Only one leading minus is stripped, so "--1" and "+1" fail the digit test; the full text,
    // sign included, is then parsed.
    const QStringView digits = text.startsWith(u'-') ? text.sliced(1) : text;
    if (!isUnsignedDecimal(digits))
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The range test is on the parsed value: a latitude of "90.0000001" is refused, while "-90" is
    // kept.
    if (!ok || !std::isfinite(value) || value < -limit || value > limit)
        return std::nullopt;
    // For example, "-0.0" parses to negative zero, compares equal to 0.0 and comes back as
    // positive zero.
    return value == 0.0 ? 0.0 : value; // no "-0.000000"
}

QString sixDecimals(double value) {
    return QString::number(value, 'f', 6);
}

bool isTransactionHash(QStringView text) {
    // 66 characters is "0x" plus 64 hex digits. The prefix must be lower case; the digits may be
    // in either case.
    if (text.size() != 66 || !text.startsWith(u"0x"))
        return false;
    for (const QChar c : text.sliced(2))
        if (!isHexDigit(c))
            return false;
    return true;
}

struct Explorer {
    qint64 chainId;
    const char *host;
};

// Looked up by exact chain id; a chain not listed here yields no transaction link.
constexpr std::array<Explorer, 3> explorers = {{
    {1, "etherscan.io"},
    {137, "polygonscan.com"},
    {80002, "amoy.polygonscan.com"},
}};

std::optional<RecordLink> transactionLink(const ProofRecord &record) {
    if (!record.chain_tx_hash)
        return std::nullopt;
    const std::optional<QUrl> url =
        explorerUrlForTransaction(record.chain_id, *record.chain_tx_hash);
    if (!url)
        return std::nullopt;
    // The site and the notice take the built URL's host, so they name exactly where the address is
    // sent.
    return RecordLink{QStringLiteral("anchorTransaction"),
                      QStringLiteral("View the anchoring transaction"), *url, url->host(),
                      QStringLiteral("Opening the transaction sends its hash to %1. The viewer "
                                     "does not check the public record itself.")
                          .arg(url->host())};
}

std::optional<RecordLink> mapLink(const VerifiedProofMedia &media) {
    if (!media.gpsLatitude || !media.gpsLongitude)
        return std::nullopt;
    const std::optional<QUrl> url = mapUrlForPosition(*media.gpsLatitude, *media.gpsLongitude);
    if (!url)
        return std::nullopt;
    return RecordLink{
        QStringLiteral("gpsPosition"), QStringLiteral("Show on map"), *url, url->host(),
        QStringLiteral("Opening the map sends this position to %1.").arg(url->host())};
}

} // namespace

QList<RecordLink> recordLinksOf(const ProofPackagePreview &preview,
                                const VerifiedProofMedia *media) {
    // Transaction first, then map. Each link is dropped on its own, so none, one or both may be
    // returned.
    QList<RecordLink> links;
    if (preview.record)
        if (std::optional<RecordLink> link = transactionLink(*preview.record))
            links.append(std::move(*link));
    if (media)
        if (std::optional<RecordLink> link = mapLink(*media))
            links.append(std::move(*link));
    return links;
}

std::optional<QUrl> mapUrlForPosition(QStringView latitude, QStringView longitude) {
    const std::optional<double> lat = coordinate(latitude, 90.0);
    const std::optional<double> lon = coordinate(longitude, 180.0);
    if (!lat || !lon)
        return std::nullopt;
    const QString latText = sixDecimals(*lat), lonText = sixDecimals(*lon);
    // Each coordinate appears twice: once as the marker in the query and once as the view centre
    // in the fragment.
    QUrl url(QStringLiteral("https://www.openstreetmap.org/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mlat"), latText);
    query.addQueryItem(QStringLiteral("mlon"), lonText);
    url.setQuery(query);
    url.setFragment(QStringLiteral("map=17/%1/%2").arg(latText, lonText));
    return url;
}

std::optional<QUrl> explorerUrlForTransaction(qint64 chainId, QStringView transactionHash) {
    if (!isTransactionHash(transactionHash))
        return std::nullopt;
    for (const Explorer &explorer : explorers)
        if (explorer.chainId == chainId)
            return QUrl(
                QStringLiteral("https://%1/tx/%2")
                    .arg(QLatin1String(explorer.host), transactionHash.toString().toLower()));
    return std::nullopt;
}

} // namespace qvn
