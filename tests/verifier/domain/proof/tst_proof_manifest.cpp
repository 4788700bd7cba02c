/*
 * Checks the proof record and manifest model. normalizeHex64 folds 32-byte hex to lower case
 * without prefix or spaces, parseCapturedAt reads ISO-like times into UTC, and formatCapturedAtUtc
 * writes them back at whole seconds. fromJson fills defaults and raises TypeMismatchError for
 * missing or mistyped keys, or FormatError for unparsable times. toJson writes normalised values,
 * and toCanonicalJson feeds the manifest hash. Golden packages tie these together: the canonical
 * text of each stored manifest must hash to the recorded manifest_hash.
 */
#include "support/package_writer.h"
#include "support/test_paths.h"
#include "verifier/base/errors.h"
#include "verifier/domain/json_value_reader.h"
#include "verifier/domain/proof/canonical_json.h"
#include "verifier/domain/proof/proof_manifest.h"

#include <QJsonDocument>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// An upper-case copy of the sample fingerprint, for testing case folding.
const QString upperFingerprint = sampleFingerprint().toUpper();

} // namespace

class TestProofManifest : public QObject {
    Q_OBJECT
private slots:
    void normalizeHex64Accepts_data() {
        QTest::addColumn<QString>("input");
        QTest::newRow("lower") << sampleFingerprint();
        QTest::newRow("0x prefix") << "0x" + sampleFingerprint();
        // A 0x or 0X prefix, upper case and surrounding whitespace are all accepted, and each
        // gives the same 64 lower-case digits.
        QTest::newRow("0X upper with spaces") << "  0X" + upperFingerprint + " \n";
    }
    void normalizeHex64Accepts() {
        QFETCH(QString, input);
        QCOMPARE(normalizeHex64(input), sampleFingerprint());
    }

    void normalizeHex64Rejects_data() {
        QTest::addColumn<QString>("input");
        // Exactly 64 digits are needed after stripping, so one digit short or over is refused.
        QTest::newRow("63 digits") << sampleFingerprint().left(63);
        QTest::newRow("65 digits") << sampleFingerprint() + "0";
        QTest::newRow("g") << "g" + sampleFingerprint().mid(1);
        // Only one prefix is stripped, so the second 0x leaves a non-hex x.
        QTest::newRow("prefix twice") << "0x0x" + sampleFingerprint().mid(2);
        // 32 + 1 + 31 characters: the right length overall, but the inner space is not trimmed.
        QTest::newRow("inner space")
            << sampleFingerprint().left(32) + " " + sampleFingerprint().mid(32, 31);
        QTest::newRow("empty") << QString();
    }
    void normalizeHex64Rejects() {
        QFETCH(QString, input);
        try {
            normalizeHex64(input);
            QFAIL("accepted");
        } catch (const InvalidArgumentError &error) {
            QCOMPARE(error.name(), QStringLiteral("hex"));
            QCOMPARE(error.message(), QStringLiteral("Expected 32-byte hex."));
            // The error carries the input exactly as given, untrimmed.
            QCOMPARE(error.value(), input);
        }
    }

    void parsesCapturedAtToUtc_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        QTest::newRow("Z") << "2024-03-05T07:08:09Z"
                           << "2024-03-05T07:08:09Z";
        QTest::newRow("fraction and offset") << "2024-03-05T08:08:09.123+01:00"
                                             << "2024-03-05T07:08:09Z";
        // The fraction is truncated, not rounded, so .999999999 stays at second 09.
        QTest::newRow("long fraction") << "2024-03-05T07:08:09.999999999Z"
                                       << "2024-03-05T07:08:09Z";
        // A space may stand for T, and missing seconds become :00.
        QTest::newRow("space, no seconds") << "2024-03-05 07:08Z"
                                           << "2024-03-05T07:08:00Z";
        // A -0500 offset adds five hours, giving 07:08.
        QTest::newRow("offset without colon") << "2024-03-05T02:08:09-0500"
                                              << "2024-03-05T07:08:09Z";
        QTest::newRow("offset hours only") << "2024-03-05T12:08:09+05"
                                           << "2024-03-05T07:08:09Z";
        // Subtracting the offset crosses back into 29 February, since 2024 is a leap year.
        QTest::newRow("across midnight") << "2024-03-01T00:30:00+01:00"
                                         << "2024-02-29T23:30:00Z";
    }
    void parsesCapturedAtToUtc() {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const QDateTime parsed = parseCapturedAt(text);
        // The result is always in UTC, whatever offset the text had.
        QCOMPARE(parsed.timeSpec(), Qt::UTC);
        QCOMPARE(formatCapturedAtUtc(parsed), utc);
    }

    void capturedAtWithoutZoneIsUtc() {
        // Text without a zone is taken as UTC, not local time, and a bare date means midnight.
        QCOMPARE(parseCapturedAt("2024-03-05T07:08:09"),
                 QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC));
        QCOMPARE(parseCapturedAt("2024-03-05"), QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC));
    }

    void rejectsMalformedCapturedAt_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("words") << "yesterday";
        QTest::newRow("month 13") << "2024-13-01T00:00:00Z";
        // 30 February is invalid even in a leap year.
        QTest::newRow("30 February") << "2024-02-30T00:00:00Z";
        QTest::newRow("hour 25") << "2024-03-05T25:00:00Z";
        QTest::newRow("minute 60") << "2024-03-05T07:60:00Z";
        // Second 60 is refused.
        QTest::newRow("second 60") << "2024-03-05T07:08:60Z";
        QTest::newRow("offset hour 24") << "2024-03-05T07:08:09+24:00";
        // Date fields need two digits.
        QTest::newRow("single-digit month") << "2024-3-05T07:08:09Z";
        QTest::newRow("hour alone") << "2024-03-05T07Z";
        QTest::newRow("trailing text") << "2024-03-05T07:08:09Z now";
        QTest::newRow("year 0") << "0000-01-01T00:00:00Z";
    }
    void rejectsMalformedCapturedAt() {
        QFETCH(QString, text);
        try {
            parseCapturedAt(text);
            QFAIL("accepted");
        } catch (const FormatError &error) {
            // The message must include the offending text.
            QVERIFY(error.message().contains(text));
        }
    }

    void formatsCapturedAtUtc() {
        // The 500 ms are dropped, not rounded.
        QCOMPARE(formatCapturedAtUtc(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 500), Qt::UTC)),
                 QStringLiteral("2024-03-05T07:08:09Z"));
        // Years below 1000 are zero-padded to four digits.
        QCOMPARE(formatCapturedAtUtc(QDateTime(QDate(987, 1, 2), QTime(3, 4, 5), Qt::UTC)),
                 QStringLiteral("0987-01-02T03:04:05Z"));
        // An offset time is converted to UTC before formatting.
        QCOMPARE(formatCapturedAtUtc(
                     QDateTime(QDate(2024, 3, 5), QTime(8, 8, 9), Qt::OffsetFromUTC, 3600)),
                 QStringLiteral("2024-03-05T07:08:09Z"));
    }

    void appliesDefaults() {
        // A lower bound with no chain, in a manifest with no version.
        QJsonObject lowerBound{{"block", 51234567}, {"block_hash", "0xAB"}};
        const QJsonObject manifest =
            with(without(sampleManifest(), "v"), "lower_bound", lowerBound);
        // Missing record fields take defaults and missing optionals stay nullopt. The manifest
        // gets version 1, the software key class and a defaulted chain.
        const ProofRecord record = ProofRecord::fromJson(sampleProofRecord(manifest));
        QCOMPARE(record.chain_id, 137);
        QCOMPARE(record.contract_address, defaultContractAddress());
        QCOMPARE(record.device_signature, std::nullopt);
        QCOMPARE(record.chain_tx_hash, std::nullopt);
        QCOMPARE(record.anchor_block_number, std::nullopt);
        QCOMPARE(record.manifest.v, 1);
        QCOMPARE(record.manifest.device_key_class, QStringLiteral("software"));
        QVERIFY(record.manifest.lower_bound);
        QCOMPARE(record.manifest.lower_bound->chain, QStringLiteral("polygon"));
        QCOMPARE(record.manifest.lower_bound->block, 51234567);
        QVERIFY(
            QRegularExpression("^0x[0-9a-fA-F]{40}$").match(defaultContractAddress()).hasMatch());
    }

    void readsEveryField() {
        QJsonObject json =
            sampleProofRecord(with(sampleManifest(), "device_key_class", "secure-enclave"));
        json.insert("device_signature", "0xdd");
        json.insert("chain_tx_hash", "0xtx");
        // A fractional anchor number is accepted and truncated to 12, while text for it is
        // refused.
        json.insert("anchor_block_number", 12.9);
        json.insert("contract_address", "0xABC");
        json.insert("chain_id", 80002);
        const ProofRecord record = ProofRecord::fromJson(json);
        QCOMPARE(record.device_signature, QStringLiteral("0xdd"));
        QCOMPARE(record.chain_tx_hash, QStringLiteral("0xtx"));
        QCOMPARE(record.anchor_block_number, 12);
        QCOMPARE(record.contract_address, QStringLiteral("0xABC"));
        QCOMPARE(record.chain_id, 80002);
        QCOMPARE(record.manifest.device_key_class, QStringLiteral("secure-enclave"));
        QCOMPARE(record.manifest.media_len, 1234);
        QCOMPARE(record.manifest.captured_at,
                 QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC));
    }

    void nonObjectLowerBoundIsNone() {
        // A lower bound that is not an object is ignored rather than refused, and it is left out
        // on write.
        const QJsonObject manifest = with(sampleManifest(), "lower_bound", "block 7");
        QVERIFY(!ProofManifest::fromJson(manifest).lower_bound);
        QVERIFY(!ProofManifest::fromJson(manifest).toJson().contains("lower_bound"));
    }

    void rejectsMissingOrMistypedKeys_data() {
        QTest::addColumn<QJsonObject>("record");
        // Only an unparsable captured_at text raises FormatError; every other row expects
        // TypeMismatchError.
        QTest::addColumn<bool>("formatError");
        const QJsonObject m = sampleManifest();
        QTest::newRow("no manifest") << without(sampleProofRecord(), "manifest") << false;
        QTest::newRow("manifest is text") << with(sampleProofRecord(), "manifest", "{}") << false;
        QTest::newRow("no manifest_hash") << without(sampleProofRecord(), "manifest_hash") << false;
        // A null owner_signature counts as mistyped, not as absent.
        QTest::newRow("null owner_signature")
            << with(sampleProofRecord(), "owner_signature", QJsonValue()) << false;
        QTest::newRow("chain_id as text") << with(sampleProofRecord(), "chain_id", "137") << false;
        QTest::newRow("anchor as text")
            << with(sampleProofRecord(), "anchor_block_number", "1") << false;
        QTest::newRow("no media_sha256") << sampleProofRecord(without(m, "media_sha256")) << false;
        QTest::newRow("media_len as text")
            << sampleProofRecord(with(m, "media_len", "1234")) << false;
        QTest::newRow("no owner_address")
            << sampleProofRecord(without(m, "owner_address")) << false;
        // A number for captured_at is a type mismatch, unlike text that fails to parse.
        QTest::newRow("captured_at as number")
            << sampleProofRecord(with(m, "captured_at", 1709622489)) << false;
        // A lower bound that is an object must have a block, unlike a non-object lower bound,
        // which is ignored.
        QTest::newRow("lower bound without block")
            << sampleProofRecord(with(m, "lower_bound", QJsonObject{{"block_hash", "0x1"}}))
            << false;
        QTest::newRow("captured_at unparsable")
            << sampleProofRecord(with(m, "captured_at", "March")) << true;
    }
    void rejectsMissingOrMistypedKeys() {
        QFETCH(QJsonObject, record);
        QFETCH(bool, formatError);
        if (formatError)
            QVERIFY_THROWS_EXCEPTION(FormatError, ProofRecord::fromJson(record));
        else
            QVERIFY_THROWS_EXCEPTION(TypeMismatchError, ProofRecord::fromJson(record));
    }

    void writesNormalisedManifest() {
        const QJsonObject lowerBound{{"block", 7}, {"block_hash", " 0xABCdef "}};
        // Every field is given in a messy form, with spaces, a prefix, upper case and an offset
        // time, to show what toJson normalises.
        QJsonObject json = SampleManifest()
                               .withSha256(" 0X" + upperFingerprint)
                               .withCapturedAt("2024-03-05T08:08:09.123+01:00")
                               .withOwner(" 0xDB66752900eFe41310E886b2f0d2EBbc48D2a68C\t")
                               .json();
        json.insert("lower_bound", lowerBound);
        const QJsonObject written = ProofManifest::fromJson(json).toJson();
        // The time is written in UTC at whole seconds.
        QCOMPARE(written.value("captured_at").toString(), QStringLiteral("2024-03-05T07:08:09Z"));
        QCOMPARE(written.value("media_sha256").toString(), sampleFingerprint());
        QCOMPARE(written.value("owner_address").toString(),
                 QStringLiteral("0xdb66752900efe41310e886b2f0d2ebbc48d2a68c"));
        // The lower bound's hash is trimmed and lower-cased with its 0x kept, and its chain is
        // defaulted.
        QCOMPARE(written.value("lower_bound").toObject().value("block_hash").toString(),
                 QStringLiteral("0xabcdef"));
        QCOMPARE(written.value("lower_bound").toObject().value("chain").toString(),
                 QStringLiteral("polygon"));
        // QJsonObject keys come back sorted, so this shows the exact set of written members.
        QCOMPARE(written.keys(),
                 (QStringList{"captured_at", "device_key_class", "lower_bound", "media_len",
                              "media_sha256", "mime", "owner_address", "v"}));
    }

    void writingRejectsAnInvalidFingerprint() {
        const QJsonObject json = SampleManifest().withSha256("not hex").json();
        const ProofManifest manifest = ProofManifest::fromJson(json); // reading does not check it
        // Writing normalises the fingerprint and so raises InvalidArgumentError for it.
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError, manifest.toJson());
    }

    void writesRecordWithNullsAndFixedVersion() {
        QJsonObject json = sampleProofRecord();
        json.insert("contract_address", "0x5A0b54D5dc17e0AadC383d2db43B0a0D3E029c4c");
        // A stored record version of 9 is ignored, because the written version is fixed at 1.
        json.insert("v", 9);
        const QJsonObject written = ProofRecord::fromJson(json).toJson();
        // Absent record optionals are written as explicit nulls, whereas the manifest omits an
        // absent lower bound.
        QCOMPARE(written.keys(), (QStringList{"anchor_block_number", "chain_id", "chain_tx_hash",
                                              "contract_address", "device_signature", "manifest",
                                              "manifest_hash", "owner_signature", "v"}));
        QVERIFY(written.value("anchor_block_number").isNull());
        QVERIFY(written.value("chain_tx_hash").isNull());
        QVERIFY(written.value("device_signature").isNull());
        // The contract address is lower-cased on write.
        QCOMPARE(written.value("contract_address").toString(),
                 QStringLiteral("0x5a0b54d5dc17e0aadc383d2db43b0a0d3e029c4c"));
        QCOMPARE(written.value("v").toInteger(), 1);
        QCOMPARE(written.value("chain_id").toInteger(), 137);
    }

    void canonicalManifestText() {
        const ProofManifest manifest =
            ProofManifest::fromJson(SampleManifest().withSha256("0X" + upperFingerprint).json());
        // The canonical text has sorted keys, no lower_bound member when none was read, and
        // normalised hex and time.
        QCOMPARE(manifest.toCanonicalJson(),
                 QStringLiteral(
                     "{\"captured_at\":\"2024-03-05T07:08:09Z\",\"device_key_class\":\"software\","
                     "\"media_len\":1234,\"media_sha256\":\"%1\",\"mime\":\"image/jpeg\","
                     "\"owner_address\":\"0xdb66752900efe41310e886b2f0d2ebbc48d2a68c\",\"v\":1}")
                     .arg(sampleFingerprint()));
    }

    // Packages signed elsewhere: the normalised manifest hashes to the recorded hash.
    void goldenManifestHashesMatch_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("v1") << "v1-image-match.qvnproof";
        QTest::newRow("v2") << "v2-clip-match.qvnproof";
        QTest::newRow("v2 empty") << "v2-empty-media.qvnproof";
    }
    void goldenManifestHashesMatch() {
        QFETCH(QString, file);
        const QByteArray bytes = readFileOrDie(goldenDir() + "/" + file);
        // The big-endian u32 at bytes 10 to 13 gives the metadata length, and the metadata JSON
        // starts at byte 14. Its "proof" member holds the record.
        const quint32 metaLength = qFromBigEndian<quint32>(bytes.constData() + 10);
        const QJsonObject meta = QJsonDocument::fromJson(bytes.mid(14, metaLength)).object();
        const ProofRecord record = ProofRecord::fromJson(meta.value("proof").toObject());
        // Canonical text, hashed as UTF-8, must reproduce the recorded hash byte for byte.
        QCOMPARE(sha256HexUtf8(record.manifest.toCanonicalJson()), record.manifest_hash);
    }
};

// Runs the manifest tests without a GUI event loop.
QTEST_GUILESS_MAIN(TestProofManifest)
#include "tst_proof_manifest.moc"
