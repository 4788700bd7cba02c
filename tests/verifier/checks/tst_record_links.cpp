/*
 * Tests the helpers that turn a proof record's position and anchoring transaction into outbound
 * links. mapUrlForPosition and explorerUrlForTransaction are driven by data tables of accepted and
 * rejected text, with an empty expected URL meaning no link. recordLinksOf is then run on sealed
 * packages, first from the preview alone and then with the unlocked media. The position only
 * appears once the package is unlocked.
 */
#include "verifier/checks/record_links.h"

#include "support/package_writer.h"
#include "support/unlock_outcome.h"
#include "support/v1_package_sealer.h"
#include "verifier/domain/export/media_sink.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// "0x" plus 64 'c' digits, 66 characters in all: the one well-formed hash that the explorer rows
// and the package tests reuse.
const QString transaction = QStringLiteral("0x") + QString(64, QLatin1Char('c'));

// Overrides the two chain fields of the sample proof record. Taking QJsonValue lets a test pass
// null for the hash, as noLinksWithoutPositionOrTransaction does.
QJsonObject recordOnChain(const QJsonValue &chainId, const QJsonValue &transactionHash) {
    QJsonObject record = sampleProofRecord();
    record.insert(QStringLiteral("chain_id"), chainId);
    record.insert(QStringLiteral("chain_tx_hash"), transactionHash);
    return record;
}

// Keeps the links in the order given, so comparing against a list also checks the order in which
// recordLinksOf returns them.
QStringList keysOf(const QList<RecordLink> &links) {
    QStringList keys;
    for (const RecordLink &link : links)
        keys << link.detailKey;
    return keys;
}

} // namespace

class TestRecordLinks : public QObject {
    Q_OBJECT
private slots:
    void mapUrls_data();
    void mapUrls();
    void explorerUrls_data();
    void explorerUrls();
    void linksOfAnUnlockedPackage();
    void noLinksWithoutPositionOrTransaction();
};

// Accepted rows show each coordinate rewritten with six decimals: "-90" becomes "-90.000000",
// "1.23456789" rounds to "1.234568", and "-0.0" loses its sign to "0.000000". Latitude must lie
// within -90..90 and longitude within -180..180, so 90.000001 and -180.5 give no link.
void TestRecordLinks::mapUrls_data() {
    QTest::addColumn<QString>("latitude");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<QString>("url"); // empty: no link
    const auto osm = [](const char *lat, const char *lon) {
        return QStringLiteral("https://www.openstreetmap.org/?mlat=%1&mlon=%2#map=17/%1/%2")
            .arg(QLatin1String(lat), QLatin1String(lon));
    };
    QTest::newRow("sealed position") << "48.858370"
                                     << "2.294481" << osm("48.858370", "2.294481");
    QTest::newRow("south west") << "-33.856784"
                                << "-151.215297" << osm("-33.856784", "-151.215297");
    QTest::newRow("the limits") << "-90"
                                << "180" << osm("-90.000000", "180.000000");
    QTest::newRow("negative zero") << "-0.0"
                                   << "0" << osm("0.000000", "0.000000");
    QTest::newRow("more decimals rounded") << "1.23456789"
                                           << "2.5" << osm("1.234568", "2.500000");
    QTest::newRow("latitude out of range") << "90.000001"
                                           << "0" << QString();
    QTest::newRow("longitude out of range") << "0"
                                            << "-180.5" << QString();
    // The rows from here on show that only a plain ASCII decimal is taken. A leading plus, spaces,
    // an exponent, a comma, a trailing point, inf, nan, appended query or fragment text, non-ASCII
    // digits and empty text all give no link.
    QTest::newRow("plus sign") << "+48.858370"
                               << "2.294481" << QString();
    QTest::newRow("spaces") << " 48.858370"
                            << "2.294481" << QString();
    QTest::newRow("exponent") << "4.8e1"
                              << "2" << QString();
    QTest::newRow("comma") << "48,858370"
                           << "2" << QString();
    QTest::newRow("bare point") << "48."
                                << "2" << QString();
    QTest::newRow("infinity") << "inf"
                              << "2" << QString();
    QTest::newRow("not a number") << "nan"
                                  << "2" << QString();
    QTest::newRow("query smuggled") << "1&mlat=2"
                                    << "2" << QString();
    QTest::newRow("fragment smuggled") << "1"
                                       << "2#x" << QString();
    QTest::newRow("Arabic-Indic digits") << u"\u0664\u0668"_qs << "2" << QString();
    QTest::newRow("empty") << ""
                           << "2" << QString();
    // Forty zeros would read as zero yet are rejected, so length is checked apart from the value.
    QTest::newRow("too long") << QString(40, QLatin1Char('0')) << "2" << QString();
}

// An absent optional is compared as an empty string, matching the rows that expect no link.
// FullyEncoded compares the exact text that would be opened.
void TestRecordLinks::mapUrls() {
    QFETCH(QString, latitude);
    QFETCH(QString, longitude);
    QFETCH(QString, url);
    const std::optional<QUrl> made = mapUrlForPosition(latitude, longitude);
    QCOMPARE(made ? made->toString(QUrl::FullyEncoded) : QString(), url);
}

// A hash must be a lower-case "0x" followed by exactly 64 hexadecimal digits. Upper-case digits
// are accepted and lowered in the URL. Chains 137, 80002 and 1 each map to their own site, while
// chain 5 maps to none.
void TestRecordLinks::explorerUrls_data() {
    QTest::addColumn<qint64>("chainId");
    QTest::addColumn<QString>("hash");
    QTest::addColumn<QString>("url"); // empty: no link
    QTest::newRow("Polygon") << qint64(137) << transaction
                             << QStringLiteral("https://polygonscan.com/tx/") + transaction;
    QTest::newRow("upper-case digits written in lower case")
        << qint64(137) << transaction.toUpper().replace(u"0X"_qs, u"0x"_qs)
        << QStringLiteral("https://polygonscan.com/tx/") + transaction;
    QTest::newRow("Polygon Amoy") << qint64(80002) << transaction
                                  << QStringLiteral("https://amoy.polygonscan.com/tx/") +
                                         transaction;
    QTest::newRow("Ethereum") << qint64(1) << transaction
                              << QStringLiteral("https://etherscan.io/tx/") + transaction;
    QTest::newRow("unknown chain") << qint64(5) << transaction << QString();
    QTest::newRow("no 0x") << qint64(137) << transaction.mid(2) << QString();
    QTest::newRow("upper-case 0X")
        << qint64(137) << QStringLiteral("0X") + transaction.mid(2) << QString();
    QTest::newRow("63 digits") << qint64(137) << transaction.chopped(1) << QString();
    QTest::newRow("65 digits") << qint64(137) << transaction + QLatin1Char('c') << QString();
    QTest::newRow("not hexadecimal")
        << qint64(137) << transaction.chopped(1) + QLatin1Char('g') << QString();
    // 62 digits plus "/." keep the total at 66 characters, the same as a valid hash, so only the
    // hexadecimal check can reject it.
    QTest::newRow("path smuggled")
        << qint64(137) << QStringLiteral("0x") + QString(62, QLatin1Char('c')) + "/." << QString();
    QTest::newRow("surrounding space")
        << qint64(137) << QLatin1Char(' ') + transaction << QString();
}

void TestRecordLinks::explorerUrls() {
    QFETCH(qint64, chainId);
    QFETCH(QString, hash);
    QFETCH(QString, url);
    const std::optional<QUrl> made = explorerUrlForTransaction(chainId, hash);
    QCOMPARE(made ? made->toString(QUrl::FullyEncoded) : QString(), url);
}

// Seals a package that carries both a transaction on chain 137 and a position, then lists the
// links before and after unlocking.
void TestRecordLinks::linksOfAnUnlockedPackage() {
    V1SealOptions options;
    options.proof = recordOnChain(137, transaction);
    options.gpsLatitude = QStringLiteral("52.520008");
    options.gpsLongitude = QStringLiteral("-13.404954");
    const ProofPackagePreview preview =
        ProofPackageRestorer::inspect(sealV1("a picture", options).bytes);
    // Before the unlock the sealed position is unknown: the transaction only.
    QCOMPARE(keysOf(recordLinksOf(preview)), QStringList{QStringLiteral("anchorTransaction")});
    // Unlocks with the seal's own password. Only when given the returned media does recordLinksOf
    // add the position link, placed after the transaction link.
    const VerifiedProofMedia media = defaultRestorer().unlockVerified(
        &MediaSink::discarding, QString(), options.password, preview);
    const QList<RecordLink> links = recordLinksOf(preview, &media);
    QCOMPARE(keysOf(links), (QStringList{"anchorTransaction", "gpsPosition"}));
    QCOMPARE(links.at(0).label, QStringLiteral("View the anchoring transaction"));
    QCOMPARE(links.at(0).site, QStringLiteral("polygonscan.com"));
    QCOMPARE(links.at(0).notice, QStringLiteral("Opening the transaction sends its hash to "
                                                "polygonscan.com. The viewer does not check the "
                                                "public record itself."));
    QCOMPARE(links.at(1).label, QStringLiteral("Show on map"));
    QCOMPARE(links.at(1).url.toString(),
             QStringLiteral("https://www.openstreetmap.org/?mlat=52.520008&mlon=-13.404954#map=17/"
                            "52.520008/-13.404954"));
    QCOMPARE(links.at(1).notice,
             QStringLiteral("Opening the map sends this position to www.openstreetmap.org."));
}

// The first half uses chain 137 with a null hash and seals no position, so nothing is linked even
// after unlocking. The second half uses a well-formed hash on chain 31337, which has no explorer
// mapping, so there is no link even before any unlock.
void TestRecordLinks::noLinksWithoutPositionOrTransaction() {
    V1SealOptions options;
    options.proof = recordOnChain(137, QJsonValue::Null);
    const ProofPackagePreview preview =
        ProofPackageRestorer::inspect(sealV1("a picture", options).bytes);
    const VerifiedProofMedia media = defaultRestorer().unlockVerified(
        &MediaSink::discarding, QString(), options.password, preview);
    QVERIFY(recordLinksOf(preview, &media).isEmpty());
    options.proof = recordOnChain(31337, transaction);
    QVERIFY(
        recordLinksOf(ProofPackageRestorer::inspect(sealV1("a picture", options).bytes)).isEmpty());
}

QTEST_GUILESS_MAIN(TestRecordLinks)
#include "tst_record_links.moc"
