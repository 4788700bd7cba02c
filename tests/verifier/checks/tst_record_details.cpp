/*
 * Checks how RecordDetails turns an inspected proof package into an ordered list of labelled
 * entries. It can also use the unlocked media and a Signature check line. Each entry holds a
 * display value and the raw value it came from. It also records whether the owner's signature
 * covers it and whether it counts as signed by the owner. Golden packages are read from disk and
 * unlocked with a fixed password. Other tests seal packages in memory with chosen options and
 * inspect the bytes. The free functions for chain names, byte-size text and address display are
 * tested alongside.
 */
#include "verifier/checks/record_details.h"

#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/unlock_outcome.h"
#include "support/v1_package_sealer.h"
#include "verifier/domain/export/media_sink.h"

#include <QJsonObject>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Password that unlocks the golden packages unlocked in these tests.
const QString goldenPassword = QStringLiteral("correct horse battery staple");
// Fingerprint expected for v1-image-match.qvnproof.
const QString goldenFingerprint =
    QStringLiteral("31462d54db0773b0040e82cd73846802363f2b06e3b5f76668b65ff77f606fcb");

ProofPackagePreview goldenPreview(const QString &name) {
    return defaultRestorer().inspectFile(goldenDir() + QLatin1Char('/') + name);
}

VerifiedProofMedia unlocked(const ProofPackagePreview &preview, const QString &password) {
    // Passes MediaSink::discarding as the sink; the tests read only the returned
    // VerifiedProofMedia.
    return defaultRestorer().unlockVerified(&MediaSink::discarding, QString(), password, preview);
}

// Keeps entry order, so comparing these lists also checks the order in which RecordDetails lists
// its entries.
QStringList keysOf(const RecordDetails &details) {
    QStringList keys;
    for (const RecordDetail &entry : details.entries)
        keys << entry.key;
    return keys;
}

// Keys marked as signed by the owner. They must equal the covered keys when the state is
// signedByOwner, and be empty otherwise.
QStringList signedKeysOf(const RecordDetails &details) {
    QStringList keys;
    for (const RecordDetail &entry : details.entries)
        if (entry.signedByOwner)
            keys << entry.key;
    return keys;
}

// Keys the signature covers, whether or not the signature was confirmed.
QStringList coveredKeysOf(const RecordDetails &details) {
    QStringList keys;
    for (const RecordDetail &entry : details.entries)
        if (entry.coveredBySignature)
            keys << entry.key;
    return keys;
}

// A record with a lower bound (its signature is not real: nothing here checks it).
QJsonObject recordWithLowerBound() {
    // The lower bound goes inside the manifest and becomes three lowerBound entries. chain_id
    // 80002 goes on the record itself.
    QJsonObject manifest = sampleManifest();
    manifest.insert(QStringLiteral("lower_bound"),
                    QJsonObject{{QStringLiteral("block"), 60000000},
                                {QStringLiteral("block_hash"), QStringLiteral("0xABCDEF")},
                                {QStringLiteral("chain"), QStringLiteral("polygon")}});
    QJsonObject record = sampleProofRecord(manifest);
    record.insert(QStringLiteral("chain_id"), 80002);
    return record;
}

// Entries for a package with a record, in display order. The first seven come from the manifest
// and the rest from the record.
const QStringList recordKeys = {"fingerprint", "mediaType",         "size",         "capturedAt",
                                "owner",       "deviceKeyClass",    "manifestHash", "chain",
                                "contract",    "anchorTransaction", "anchorBlock"};
// The subset that the owner signature covers. The chain, contract and anchor entries are not
// covered in these tests.
const QStringList manifestKeys = {"fingerprint", "mediaType",      "size",        "capturedAt",
                                  "owner",       "deviceKeyClass", "manifestHash"};

} // namespace

namespace qvn {
// Lets QCOMPARE print a ProofCheckResult as name, status and detail when two lines differ.
inline char *toString(const ProofCheckResult &line) {
    return QTest::toString(
        QStringLiteral("{%1 | %2 | %3}").arg(line.name(), line.statusName(), line.detail));
}
} // namespace qvn

// Registers the types used as test data columns so QFETCH can carry them.
Q_DECLARE_METATYPE(qvn::RecordSignatureState)
Q_DECLARE_METATYPE(qvn::ProofCheckResult)

class TestRecordDetails : public QObject {
    Q_OBJECT
private slots:
    void goldenPackages_data();
    void goldenPackages();
    void signedOnlyWhenTheSignatureIsConfirmed_data();
    void signedOnlyWhenTheSignatureIsConfirmed();
    void goldenRecordValues();
    void sealedTextsAfterUnlock();
    void emptySealedTextsHaveNoEntry();
    void lowerBoundAndGpsPosition();
    void packageTextsAreMadeSafeToShow();
    void containerValuesDisagreeingWithTheManifestAreNotCovered();
    void addressesNotFortyDigitsAreShownAsRead();
    void chainNames_data();
    void chainNames();
    void byteSizes_data();
    void byteSizes();
};

void TestRecordDetails::goldenPackages_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("coveredKeys");
    QTest::addColumn<RecordSignatureState>("state");
    QTest::addColumn<QString>("signature"); // the Signature line's detail
    const QString confirmed =
        QStringLiteral("Signature recovers to 0xdb66752900efe41310e886b2f0d2ebbc48d2a68c.");
    // Three packages signed by the owner address are confirmed, including one whose media is
    // empty.
    QTest::newRow("v1 with record") << "v1-image-match.qvnproof" << recordKeys << manifestKeys
                                    << RecordSignatureState::signedByOwner << confirmed;
    QTest::newRow("v2 with record") << "v2-clip-match.qvnproof" << recordKeys << manifestKeys
                                    << RecordSignatureState::signedByOwner << confirmed;
    QTest::newRow("v2 empty media") << "v2-empty-media.qvnproof" << recordKeys << manifestKeys
                                    << RecordSignatureState::signedByOwner << confirmed;
    // A record signed by another key keeps the same covered keys, but none of them becomes signed.
    QTest::newRow("v2 signed by another key")
        << "v2-other-signer.qvnproof" << recordKeys << manifestKeys
        << RecordSignatureState::signatureFailed
        << "Owner signature does not recover to the manifest owner address.";
    // Without a record there are only the three container entries, none covered, and the state is
    // noRecord.
    QTest::newRow("v1 without record")
        << "v1-no-record.qvnproof" << QStringList{"fingerprint", "mediaType", "size"}
        << QStringList{} << RecordSignatureState::noRecord
        << "This package has no owner signature.";
}

// The values the signature covers are signed by the owner only when the
// Signature check confirms it, which needs no unlock.
void TestRecordDetails::goldenPackages() {
    QFETCH(QString, file);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, coveredKeys);
    QFETCH(RecordSignatureState, state);
    QFETCH(QString, signature);
    const ProofPackagePreview preview = goldenPreview(file);
    const RecordDetails details = RecordDetails::of(preview);
    QCOMPARE(keysOf(details), keys);
    QCOMPARE(coveredKeysOf(details), coveredKeys);
    QCOMPARE(details.signatureState, state);
    QCOMPARE(details.signature.detail, signature);
    // Covered keys count as signed only when the state is signedByOwner.
    QCOMPARE(signedKeysOf(details),
             state == RecordSignatureState::signedByOwner ? coveredKeys : QStringList());
    QCOMPARE(details.hasRecord, preview.record.has_value());
    // The container entries show the preview's own fingerprint and MIME type, and size keeps the
    // length as a raw integer.
    QCOMPARE(details.find(u"fingerprint")->value, preview.fingerprint);
    QCOMPARE(details.find(u"mediaType")->value, preview.mime);
    QCOMPARE(details.find(u"size")->raw.toInteger(), preview.length);
}

// The details follow the Signature line they are given, whatever it says.
void TestRecordDetails::signedOnlyWhenTheSignatureIsConfirmed_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<ProofCheckResult>("signature");
    QTest::addColumn<RecordSignatureState>("state");
    // Makes a Signature line with a chosen status and detail. The detail need not be text a real
    // check would write.
    const auto line = [](CheckStatus status, const char *detail) {
        return ProofCheckResult{CheckKind::signature, status, QString::fromLatin1(detail)};
    };
    QTest::newRow("confirmed") << "v1-image-match.qvnproof"
                               << line(CheckStatus::confirmed, "Signature recovers to 0xdb66.")
                               << RecordSignatureState::signedByOwner;
    QTest::newRow("hash mismatch")
        << "v1-image-match.qvnproof"
        << line(CheckStatus::failed,
                "Canonical manifest hash does not match the embedded manifest hash.")
        << RecordSignatureState::signatureFailed;
    QTest::newRow("could not be checked")
        << "v1-image-match.qvnproof"
        << line(CheckStatus::failed, "Owner signature could not be checked.")
        << RecordSignatureState::signatureFailed;
    QTest::newRow("record without signature")
        << "v1-image-match.qvnproof"
        << line(CheckStatus::absent, "This package has no owner signature.")
        << RecordSignatureState::noSignature;
    QTest::newRow("not checked") << "v1-image-match.qvnproof"
                                 << ProofCheckLines::signatureAwaitingUnlock()
                                 << RecordSignatureState::notChecked;
    // A line of another kind is treated as if the signature had not been checked.
    QTest::newRow("a line of another check")
        << "v1-image-match.qvnproof"
        << ProofCheckResult{CheckKind::file, CheckStatus::confirmed, QStringLiteral("File.")}
        << RecordSignatureState::notChecked;
    // Without a record the line is ignored and the state is noRecord.
    QTest::newRow("no record, whatever the line")
        << "v1-no-record.qvnproof" << line(CheckStatus::confirmed, "Signature recovers to 0xdb66.")
        << RecordSignatureState::noRecord;
}

void TestRecordDetails::signedOnlyWhenTheSignatureIsConfirmed() {
    QFETCH(QString, file);
    QFETCH(ProofCheckResult, signature);
    QFETCH(RecordSignatureState, state);
    const ProofPackagePreview preview = goldenPreview(file);
    const VerifiedProofMedia media = unlocked(preview, goldenPassword);
    // This form takes the Signature line from the caller, and details.signature must equal that
    // line exactly.
    const RecordDetails details = RecordDetails::of(preview, signature, &media);
    QCOMPARE(details.signatureState, state);
    QCOMPARE(details.signature, signature);
    // Coverage depends only on whether there is a record, not on the line.
    const QStringList covered = preview.record ? manifestKeys : QStringList();
    QCOMPARE(coveredKeysOf(details), covered);
    QCOMPARE(signedKeysOf(details),
             state == RecordSignatureState::signedByOwner ? covered : QStringList());
}

void TestRecordDetails::goldenRecordValues() {
    const RecordDetails details = RecordDetails::of(goldenPreview("v1-image-match.qvnproof"));
    const auto value = [&details](const char16_t *key) { return details.find(key)->value; };
    QCOMPARE(value(u"fingerprint"), goldenFingerprint);
    // Size shows the rounded unit text, then the exact count with thousands separators.
    QCOMPARE(value(u"size"), QStringLiteral("48.2 kB (48,213 bytes)"));
    QCOMPARE(value(u"capturedAt"), QStringLiteral("2024-03-05 07:08:09 UTC"));
    // capturedAt keeps a parsed UTC QDateTime in time and the original ISO string in raw.
    QCOMPARE(*details.find(u"capturedAt")->time,
             QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC));
    QCOMPARE(details.find(u"capturedAt")->raw.toString(), QStringLiteral("2024-03-05T07:08:09Z"));
    // The owner is shown in mixed case, while the signature detail writes the same address in
    // lowercase.
    QCOMPARE(value(u"owner"), QStringLiteral("0xDB66752900eFe41310E886b2f0d2EBbc48D2a68C"));
    QCOMPARE(value(u"deviceKeyClass"), QStringLiteral("software"));
    QCOMPARE(value(u"manifestHash"),
             QStringLiteral("b13bccce03ac403e90c7d7b473ba8014bde8aeac3b35aff861b28d452a74278c"));
    // The chain is shown as name and id, and raw holds the bare id 137.
    QCOMPARE(value(u"chain"), QStringLiteral("Polygon (137)"));
    QCOMPARE(details.find(u"chain")->raw.toInteger(), 137);
    QCOMPARE(value(u"contract"), defaultContractAddress());
    QCOMPARE(value(u"anchorTransaction"),
             QStringLiteral("0xc3e39659a5ce4f496b757c72566fb83105a3a20b000f173d2b6341f91c5a522e"));
    QCOMPARE(value(u"anchorBlock"), QStringLiteral("51234567"));
    QCOMPARE(details.find(u"anchorBlock")->raw.toInteger(), 51234567);
}

void TestRecordDetails::sealedTextsAfterUnlock() {
    const ProofPackagePreview preview = goldenPreview("v2-clip-match.qvnproof");
    const VerifiedProofMedia media = unlocked(preview, goldenPassword);
    const RecordDetails details = RecordDetails::of(preview, &media);
    // After unlock, title, description and saveName follow the record entries. Covered and signed
    // keys still equal manifestKeys, so these three are neither.
    QCOMPARE(keysOf(details), (recordKeys + QStringList{"title", "description", "saveName"}));
    QCOMPARE(coveredKeysOf(details), manifestKeys);
    QCOMPARE(signedKeysOf(details), manifestKeys);
    QCOMPARE(details.find(u"title")->value, QStringLiteral("Clip"));
    QCOMPARE(details.find(u"description")->raw.toString(), QStringLiteral("sealed"));
    QCOMPARE(details.find(u"saveName")->value, QStringLiteral("clip.mp4"));
}

// An empty sealed text has no entry.
void TestRecordDetails::emptySealedTextsHaveNoEntry() {
    const ProofPackagePreview preview = goldenPreview("v1-image-match.qvnproof");
    const VerifiedProofMedia media = unlocked(preview, goldenPassword);
    // This golden package has no description, so no entry appears between title and saveName.
    QCOMPARE(media.description, QString());
    const RecordDetails details = RecordDetails::of(preview, &media);
    QCOMPARE(keysOf(details), (recordKeys + QStringList{"title", "saveName"}));
    QCOMPARE(details.find(u"title")->value, QStringLiteral("Harbour at dawn"));
}

void TestRecordDetails::lowerBoundAndGpsPosition() {
    V1SealOptions options;
    // Seals in memory with the lower-bound record and GPS strings, then inspects and unlocks with
    // the options' own password.
    options.proof = recordWithLowerBound();
    options.gpsLatitude = QStringLiteral("52.520008");
    options.gpsLongitude = QStringLiteral("-13.404954");
    const SealedV1 sealed = sealV1("a picture", options);
    const ProofPackagePreview preview = ProofPackageRestorer::inspect(sealed.bytes);
    const VerifiedProofMedia media = unlocked(preview, options.password);
    const RecordDetails details = RecordDetails::of(preview, &media);
    // Lower-bound entries sit between deviceKeyClass and manifestHash. This record yields no
    // anchor entries, and gpsPosition comes last, after the sealed texts.
    QCOMPARE(
        keysOf(details),
        (QStringList{"fingerprint", "mediaType", "size", "capturedAt", "owner", "deviceKeyClass",
                     "lowerBoundBlock", "lowerBoundBlockHash", "lowerBoundChain", "manifestHash",
                     "chain", "contract", "title", "description", "saveName", "gpsPosition"}));
    const QStringList lowerBound = {"lowerBoundBlock", "lowerBoundBlockHash", "lowerBoundChain"};
    for (const QString &key : lowerBound)
        QVERIFY2(details.find(key)->coveredBySignature, qPrintable(key));
    // The sample record's signature is no real one.
    QCOMPARE(details.signatureState, RecordSignatureState::signatureFailed);
    QCOMPARE(signedKeysOf(details), QStringList());
    // raw keeps the block as an integer, and the block hash is shown unchanged, uppercase letters
    // included.
    QCOMPARE(details.find(u"lowerBoundBlock")->raw.toInteger(), 60000000);
    QCOMPARE(details.find(u"lowerBoundBlockHash")->value, QStringLiteral("0xABCDEF"));
    // chain_id 80002 on the record is named Polygon Amoy.
    QCOMPARE(details.find(u"chain")->value, QStringLiteral("Polygon Amoy (80002)"));
    const RecordDetail *gps = details.find(u"gpsPosition");
    // GPS is shown as latitude, comma, longitude. raw is an object holding each coordinate as a
    // string.
    QCOMPARE(gps->value, QStringLiteral("52.520008, -13.404954"));
    QCOMPARE(gps->raw.toObject().value(QStringLiteral("longitude")).toString(),
             QStringLiteral("-13.404954"));
    QVERIFY(!gps->coveredBySignature);
}

void TestRecordDetails::packageTextsAreMadeSafeToShow() {
    V1SealOptions options;
    // Puts a right-to-left override in the MIME type, a zero-width space in the title, and an
    // isolate plus CRLF in the description.
    options.mime = u"image/jpeg\u202Egpj.exe"_qs;
    options.title = u"Harbour\u200B at dawn"_qs;
    options.description = u"Low tide,\r\nfirst\u2066 light."_qs;
    const SealedV1 sealed = sealV1("a picture", options);
    const ProofPackagePreview preview = ProofPackageRestorer::inspect(sealed.bytes);
    const VerifiedProofMedia media = unlocked(preview, options.password);
    const RecordDetails details = RecordDetails::of(preview, &media);
    // Display values replace each such character with [U+XXXX] text and turn CRLF into LF, while
    // raw keeps the exact sealed text.
    QCOMPARE(details.find(u"mediaType")->value, u"image/jpeg[U+202E]gpj.exe"_qs);
    QCOMPARE(details.find(u"mediaType")->raw.toString(), options.mime);
    QCOMPARE(details.find(u"title")->value, u"Harbour[U+200B] at dawn"_qs);
    QCOMPARE(details.find(u"description")->value, u"Low tide,\nfirst[U+2066] light."_qs);
    QCOMPARE(details.find(u"description")->raw.toString(), options.description);
}

void TestRecordDetails::containerValuesDisagreeingWithTheManifestAreNotCovered() {
    // The manifest says image/png, while the container meta carries image/jpeg and a length of 99.
    // So mediaType and size disagree with the signed manifest.
    const QJsonObject record =
        sampleProofRecord(SampleManifest().withMime(QStringLiteral("image/png")).json());
    const ProofPackagePreview preview = ProofPackageRestorer::inspect(
        containerBytes(1, SampleMeta().withLength(99).withProof(record).json()));
    const RecordDetails details = RecordDetails::of(preview);
    // Only values that match the manifest are marked covered; the fingerprint still agrees.
    QVERIFY(details.find(u"fingerprint")->coveredBySignature);
    QVERIFY(!details.find(u"mediaType")->coveredBySignature);
    QVERIFY(!details.find(u"size")->coveredBySignature);
    // The shown MIME type is the container's, not the manifest's.
    QCOMPARE(details.find(u"mediaType")->value, QStringLiteral("image/jpeg"));
}

void TestRecordDetails::addressesNotFortyDigitsAreShownAsRead() {
    // The owner has 39 hex digits followed by U+202E, so it is not a forty-digit address.
    const QString owner = u"0xdb66752900efe41310e886b2f0d2ebbc48d2a6\u202E"_qs;
    QJsonObject record = sampleProofRecord(SampleManifest().withOwner(owner).json());
    record.insert(QStringLiteral("contract_address"), QStringLiteral("not an address"));
    const ProofPackagePreview preview =
        ProofPackageRestorer::inspect(containerBytes(1, SampleMeta().withProof(record).json()));
    const RecordDetails details = RecordDetails::of(preview);
    // Addresses that are not forty digits keep their text, with the control character escaped. The
    // contract text is shown as given.
    QCOMPARE(details.find(u"owner")->value, u"0xdb66752900efe41310e886b2f0d2ebbc48d2a6[U+202E]"_qs);
    QCOMPARE(details.find(u"owner")->raw.toString(), owner);
    QCOMPARE(details.find(u"contract")->value, QStringLiteral("not an address"));
    // A forty-digit address without 0x gets the prefix and the mixed-case form.
    QCOMPARE(addressForDisplay(QStringLiteral("db66752900efe41310e886b2f0d2ebbc48d2a68c")),
             QStringLiteral("0xDB66752900eFe41310E886b2f0d2EBbc48D2a68C"));
}

void TestRecordDetails::chainNames_data() {
    QTest::addColumn<qint64>("chainId");
    QTest::addColumn<QString>("name");
    QTest::newRow("Polygon") << qint64(137) << "Polygon (137)";
    QTest::newRow("Polygon Amoy") << qint64(80002) << "Polygon Amoy (80002)";
    QTest::newRow("Ethereum") << qint64(1) << "Ethereum (1)";
    // Unknown ids, negative ones included, are shown as the bare number.
    QTest::newRow("other") << qint64(10) << "10";
    QTest::newRow("negative") << qint64(-1) << "-1";
}

void TestRecordDetails::chainNames() {
    QFETCH(qint64, chainId);
    QFETCH(QString, name);
    QCOMPARE(chainName(chainId), name);
}

void TestRecordDetails::byteSizes_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // Below 1000 the count is shown with "byte" or "bytes". From 1000 on it uses decimal units of
    // 1000 with one decimal place.
    QTest::newRow("none") << qint64(0) << "0 bytes";
    QTest::newRow("one") << qint64(1) << "1 byte";
    QTest::newRow("999") << qint64(999) << "999 bytes";
    QTest::newRow("1000") << qint64(1000) << "1.0 kB";
    QTest::newRow("48213") << qint64(48213) << "48.2 kB";
    QTest::newRow("1.4 million") << qint64(1400000) << "1.4 MB";
    // 999999 bytes is 999.999 kB, which would round to 1000.0 kB. So it moves up a unit: 0.999999
    // MB, shown as 1.0 MB.
    QTest::newRow("rounds up into the next unit") << qint64(999999) << "1.0 MB";
    // 3221225472 bytes is 3 GiB but 3.22 decimal GB, shown as 3.2 GB.
    QTest::newRow("3 GiB") << qint64(3221225472) << "3.2 GB";
    // The largest qint64, about 9.22 times 10^18 bytes, shows as 9.2 EB.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9.2 EB";
}

void TestRecordDetails::byteSizes() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(byteSizeText(bytes), text);
}

QTEST_GUILESS_MAIN(TestRecordDetails)
#include "tst_record_details.moc"
