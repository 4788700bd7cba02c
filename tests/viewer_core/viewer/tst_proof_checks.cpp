/*
 * Exercises ProofChecks: the File check that compares a decrypted media fingerprint with the
 * package fingerprint and an optional manifest digest, recovery of an address from a 65-byte r, s,
 * v signature over a personal-message digest, and the Signature check on a proof record. Valid
 * records come from the test signer and are varied by copying the JSON or the signature bytes and
 * changing one member or field. Each result is flattened to name, status and detail in one string,
 * so a single comparison shows every part. Golden packages listed in cases.json are opened and
 * their Signature lines compared with the expected ones.
 */
#include "core/crypto/aes_gcm.h"
#include "core/crypto/keccak256.h"
#include "core/crypto/secp256k1_recovery.h"
#include "domain/errors.h"
#include "domain/export/proof_package_restorer.h"
#include "domain/proof/proof_manifest.h"
#include "support/test_paths.h"
#include "support/test_signer.h"
#include "viewer/proof_checks.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Address the test signer must derive from private key 1; signerMatchesIndependentVector asserts
// it.
const QString kKeyOneAddress = QStringLiteral("0x7e5f4552091a69125d5dfcb7b8c2659029395bdf");
// Thirty-two bytes of 0x11, the hash signed and recovered throughout.
const QByteArray kElevens = QByteArray(32, '\x11');
// r, s and v of key 1 signing the personal digest of kElevens; its last byte 0x1c gives v 28.
const QByteArray kKeyOneSignature =
    QByteArray::fromHex("625704c33dc9ef0c81f521cfac3a731f33800a8a7a99341b638d8e0c64607a3c"
                        "285d904e2355a2c7da1b4e53673028fcd2de2553f845475df3e191d9c4a874371c");
// The order n of the secp256k1 group.
const QByteArray kGroupOrder =
    QByteArray::fromHex("fffffffffffffffffffffffffffffffebaaedce6af48a03bbfd25e8cd0364141");

// A well-formed 64-digit fingerprint used as the recorded media SHA-256.
const QString kSampleSha =
    QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

// n - x for a 32-byte big-endian x below n.
QByteArray orderMinus(const QByteArray &x) {
    // Subtracts byte by byte from the least significant end, carrying a borrow; for a last byte of
    // 0x42 against n's 0x41 the digit is 0xFF with borrow 1. Because x is below n, no borrow
    // remains after byte 0. Used to turn s into n - s, the mirrored high-s form.
    QByteArray out(32, '\0');
    int borrow = 0;
    for (int i = 31; i >= 0; --i) {
        int d = int(uchar(kGroupOrder[i])) - int(uchar(x[i])) - borrow;
        borrow = d < 0 ? 1 : 0;
        out[i] = char(d < 0 ? d + 256 : d);
    }
    return out;
}

QByteArray withV(QByteArray signature, int v) {
    // The signature arrives by value, so the caller's bytes stay unchanged; byte 64 is the
    // recovery id v.
    signature[64] = char(v);
    return signature;
}

QByteArray withR(QByteArray signature, const QByteArray &r) {
    // Bytes 0 to 31 hold r; withS replaces bytes 32 to 63, which hold s.
    return signature.replace(0, 32, r);
}

QByteArray withS(QByteArray signature, const QByteArray &s) {
    return signature.replace(32, 32, s);
}

QJsonObject validRecord() {
    // Signed record of kSampleSha, 1234 bytes, image/jpeg: the base every Signature row alters.
    return signedProofRecord(kSampleSha, 1234, QStringLiteral("image/jpeg"));
}

QJsonObject withMember(QJsonObject map, const QString &key, const QJsonValue &value) {
    // insert overwrites an existing key, and the object is a copy, so each row gets its own
    // variant.
    map.insert(key, value);
    return map;
}

QJsonObject withManifestMember(const QJsonObject &record, const QString &key,
                               const QJsonValue &value) {
    // QJsonObject values are copies, so the manifest is taken out, changed and put back as a
    // whole.
    return withMember(record, QStringLiteral("manifest"),
                      withMember(record.value(QStringLiteral("manifest")).toObject(), key, value));
}

QString storedSignature(const QJsonObject &record) {
    return record.value(QStringLiteral("owner_signature")).toString();
}

QJsonObject withSignatureBytes(const QJsonObject &record, const QByteArray &signature) {
    // toHex yields lower-case digits, so only the bytes differ from the stored form.
    return withMember(record, QStringLiteral("owner_signature"),
                      "0x" + QString::fromLatin1(signature.toHex()));
}

QByteArray signatureBytes(const QJsonObject &record) {
    // Drops the first two characters, the 0x prefix, before decoding.
    return QByteArray::fromHex(storedSignature(record).mid(2).toLatin1());
}

// A line as the user reads it: name, status and detail.
QString describeLine(const QString &name, const QString &status, const QString &detail) {
    return name + " | " + status + " | " + detail;
}

QString describe(const ProofCheckResult &line) {
    return describeLine(line.name(), line.statusName(), line.detail);
}

QString signatureLine(const QString &status, const QString &detail) {
    return describeLine(QStringLiteral("Signature"), status, detail);
}

} // namespace

// The _data slots feed the like-named test slots one row at a time.
class TestProofChecks : public QObject {
    Q_OBJECT
private slots:
    // --- File check -------------------------------------------------------

    void fileCheck_data() {
        QTest::addColumn<QString>("decrypted");
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<QString>("manifest"); // "-" for no proof record
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("detail");
        // Sixty-four zeros: well-formed but unequal to kSampleSha.
        const QString other = QString(64, u'0');
        const QString matches =
            QStringLiteral("Decrypted media matches the fingerprint recorded in this package.");
        const QString notPackage =
            QStringLiteral("Decrypted media does not match the fingerprint in the package.");
        const QString notManifest =
            QStringLiteral("Decrypted media does not match the signed manifest.");
        // The rows show the rules: case and surrounding whitespace are ignored, a 0x prefix or an
        // empty manifest digest fails, and when both differ the package mismatch is reported.
        QTest::newRow("no manifest, equal") << kSampleSha << kSampleSha << "-"
                                            << "confirmed" << matches;
        QTest::newRow("all equal")
            << kSampleSha << kSampleSha << kSampleSha << "confirmed" << matches;
        QTest::newRow("upper-case fingerprint, spaces")
            << kSampleSha << " " + kSampleSha.toUpper() + "\n"
            << "\t" + kSampleSha.toUpper() << "confirmed" << matches;
        QTest::newRow("package differs")
            << kSampleSha << other << kSampleSha << "failed" << notPackage;
        QTest::newRow("package and manifest differ")
            << kSampleSha << other << other << "failed" << notPackage;
        QTest::newRow("manifest differs")
            << kSampleSha << kSampleSha << other << "failed" << notManifest;
        QTest::newRow("manifest with 0x differs")
            << kSampleSha << kSampleSha << "0x" + kSampleSha << "failed" << notManifest;
        QTest::newRow("empty manifest digest differs") << kSampleSha << kSampleSha << ""
                                                       << "failed" << notManifest;
    }
    void fileCheck() {
        QFETCH(QString, decrypted);
        QFETCH(QString, fingerprint);
        QFETCH(QString, manifest);
        QFETCH(QString, status);
        QFETCH(QString, detail);
        const std::optional<QString> manifestDigest =
            manifest == QLatin1String("-") ? std::nullopt : std::optional<QString>(manifest);
        const ProofCheckResult line = ProofChecks::file(decrypted, fingerprint, manifestDigest);
        QCOMPARE(describe(line), describeLine(QStringLiteral("File"), status, detail));
    }

    // --- Recovery ---------------------------------------------------------

    void signerMatchesIndependentVector() {
        // Fixed expected values check the test signer itself, so the recovery tests do not rest on
        // a signer that only agrees with itself.
        QCOMPARE(addressOf(privateKeyOf(1)), kKeyOneAddress);
        QCOMPARE(personalMessageDigest(kElevens).toHex(),
                 QByteArray("245a48de257ae28de2b11cb8fc02361fe87a20566dc63bec4492c3854b1aae52"));
        QCOMPARE(signPersonalHash(privateKeyOf(1), kElevens).toHex(), kKeyOneSignature.toHex());
    }

    void recoversAddress_data() {
        QTest::addColumn<QByteArray>("signature");
        QTest::newRow("v 28") << kKeyOneSignature;
        // v 1 is the 0-or-1 form of v 28.
        QTest::newRow("v 1") << withV(kKeyOneSignature, 1);
        // High s with the other parity is the same signature mirrored; it is accepted.
        QTest::newRow("high s") << withV(
            withS(kKeyOneSignature, orderMinus(kKeyOneSignature.mid(32, 32))), 27);
        QTest::newRow("high s, v 0")
            << withV(withS(kKeyOneSignature, orderMinus(kKeyOneSignature.mid(32, 32))), 0);
    }
    void recoversAddress() {
        QFETCH(QByteArray, signature);
        QCOMPARE(ProofChecks::recoverPersonalAddress(kElevens, signature), kKeyOneAddress);
    }

    void zeroAndTwentySevenAreTheSameId() {
        // The signer's v is 27 or 28, so v - 27 is the 0-or-1 form of the same id.
        const QByteArray signature = signPersonalHash(privateKeyOf(0xC0FFEE), kElevens);
        const int v = uchar(signature[64]);
        QCOMPARE(ProofChecks::recoverPersonalAddress(kElevens, withV(signature, v - 27)),
                 ProofChecks::recoverPersonalAddress(kElevens, signature));
        QCOMPARE(ProofChecks::recoverPersonalAddress(kElevens, signature),
                 addressOf(privateKeyOf(0xC0FFEE)));
    }

    void otherParityGivesAnotherAddress() {
        // Key 1's signature has v 28, so 27 picks the other candidate point; recovery still
        // succeeds and yields a well-formed address of another key.
        const QString address =
            ProofChecks::recoverPersonalAddress(kElevens, withV(kKeyOneSignature, 27));
        QVERIFY(address != kKeyOneAddress);
        QVERIFY(QRegularExpression(QStringLiteral("^0x[0-9a-f]{40}$")).match(address).hasMatch());
    }

    void recoveryFailsWithoutAborting_data() {
        QTest::addColumn<QByteArray>("signature");
        // Ids such as 4, 26 or 29 to 255, zero or out-of-range r and s, and an r off the curve
        // must all raise CryptoError instead of aborting the process.
        QTest::newRow("v 29") << withV(kKeyOneSignature, 29);
        QTest::newRow("v 30") << withV(kKeyOneSignature, 30);
        QTest::newRow("v 31") << withV(kKeyOneSignature, 31);
        QTest::newRow("v 255") << withV(kKeyOneSignature, 255);
        QTest::newRow("v 26") << withV(kKeyOneSignature, 26);
        QTest::newRow("v 4") << withV(kKeyOneSignature, 4);
        QTest::newRow("r zero") << withR(kKeyOneSignature, QByteArray(32, '\0'));
        QTest::newRow("s zero") << withS(kKeyOneSignature, QByteArray(32, '\0'));
        QTest::newRow("r = n") << withR(kKeyOneSignature, kGroupOrder);
        QTest::newRow("r all ones") << withR(kKeyOneSignature, QByteArray(32, '\xff'));
        QTest::newRow("s = n") << withS(kKeyOneSignature, kGroupOrder);
        // x = 5 is not the x-coordinate of a curve point (5^3 + 7 has no square root mod p).
        QTest::newRow("r not on the curve")
            << withR(kKeyOneSignature, QByteArray(31, '\0') + '\x05');
    }
    void recoveryFailsWithoutAborting() {
        QFETCH(QByteArray, signature);
        // Fails if nothing is thrown or if an exception of another type escapes.
        QVERIFY_THROWS_EXCEPTION(CryptoError,
                                 ProofChecks::recoverPersonalAddress(kElevens, signature));
    }

    void recoveryRefusesWrongLengths_data() {
        QTest::addColumn<QByteArray>("hash");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("message");
        const QString hashMessage = QStringLiteral("Manifest hash must be 32 bytes.");
        const QString signatureMessage = QStringLiteral("Owner signature must be 65 bytes.");
        QTest::newRow("hash 31") << kElevens.left(31) << kKeyOneSignature << hashMessage;
        QTest::newRow("hash 33") << kElevens + '\x11' << kKeyOneSignature << hashMessage;
        // The hash length is checked first: with both wrong, the hash message is reported.
        QTest::newRow("both wrong") << QByteArray() << QByteArray() << hashMessage;
        QTest::newRow("signature 64") << kElevens << kKeyOneSignature.left(64) << signatureMessage;
        QTest::newRow("signature 66") << kElevens << kKeyOneSignature + '\0' << signatureMessage;
    }
    void recoveryRefusesWrongLengths() {
        QFETCH(QByteArray, hash);
        QFETCH(QByteArray, signature);
        QFETCH(QString, message);
        // A try block rather than the throw macro lets the message be compared; QFAIL ends the row
        // if the call returns.
        try {
            ProofChecks::recoverPersonalAddress(hash, signature);
            QFAIL("no error raised");
        } catch (const InvalidArgumentError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void recoveryIdRangeCheckedBeforeLibrary() {
        // This lower-level call takes the recovery id only as 0 to 3 and a digest that is already
        // prefixed. Id 1 is v 28 minus 27 and yields a 64-byte key.
        const QByteArray r = kKeyOneSignature.left(32);
        const QByteArray s = kKeyOneSignature.mid(32, 32);
        QVERIFY_THROWS_EXCEPTION(CryptoError, recoverSecp256k1PublicKey(kElevens, r, s, 4));
        QVERIFY_THROWS_EXCEPTION(CryptoError, recoverSecp256k1PublicKey(kElevens, r, s, -1));
        QCOMPARE(recoverSecp256k1PublicKey(personalMessageDigest(kElevens), r, s, 1).size(), 64);
    }

    // --- Signature check --------------------------------------------------

    void absentWithoutSignature() {
        // Both a missing record and a whitespace-only signature count as no signature.
        const QString absent = signatureLine(
            QStringLiteral("absent"), QStringLiteral("This package has no owner signature."));
        QCOMPARE(describe(ProofChecks::signature(std::nullopt)), absent);
        const QJsonObject blank =
            withMember(validRecord(), QStringLiteral("owner_signature"), QStringLiteral(" \t "));
        QCOMPARE(describe(ProofChecks::signature(ProofRecord::fromJson(blank))), absent);
    }

    void signatureCheck_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("detail");
        // The rows are split between two helpers that fill the same three columns.
        addManifestHashRows();
        addSignatureRows();
    }
    void signatureCheck() {
        QFETCH(QJsonObject, record);
        QFETCH(QString, status);
        QFETCH(QString, detail);
        const ProofCheckResult line = ProofChecks::signature(ProofRecord::fromJson(record));
        QCOMPARE(describe(line), signatureLine(status, detail));
    }

    void ownerAddressForms_data() {
        QTest::addColumn<QString>("storedOwner");
        // Every stored form must still be confirmed: the comparison ignores case, the prefix and
        // surrounding whitespace.
        const QString owner = testOwnerAddress();
        QTest::newRow("lower case") << owner;
        QTest::newRow("EIP-55 mixed case") << eip55(owner);
        QTest::newRow("without 0x") << owner.mid(2);
        QTest::newRow("upper case with 0X and spaces") << " 0X" + owner.mid(2).toUpper() + " ";
    }
    void ownerAddressForms() {
        QFETCH(QString, storedOwner);
        SignedRecordFields fields;
        fields.mediaSha256 = kSampleSha;
        fields.mediaLength = 7;
        fields.ownerAddress = storedOwner;
        const QJsonObject record = signedProofRecord(fields);
        // The record must keep the stored form exactly, so the check sees the variant and not a
        // normalised copy.
        QCOMPARE(record.value("manifest").toObject().value("owner_address").toString(),
                 storedOwner);
        const ProofCheckResult line = ProofChecks::signature(ProofRecord::fromJson(record));
        // The detail always names the signer in lower case.
        QCOMPARE(describe(line),
                 signatureLine(QStringLiteral("confirmed"),
                               "Signature recovers to " + testOwnerAddress() + "."));
    }

    void validSignatureByAnotherKey() {
        SignedRecordFields fields;
        fields.mediaSha256 = kSampleSha;
        fields.mediaLength = 7;
        // The signature is valid but made by key 1 while the manifest names the test owner, so
        // recovery succeeds and the addresses differ.
        fields.privateKey = privateKeyOf(1);
        fields.ownerAddress = testOwnerAddress();
        const ProofCheckResult line =
            ProofChecks::signature(ProofRecord::fromJson(signedProofRecord(fields)));
        QCOMPARE(
            describe(line),
            signatureLine(
                QStringLiteral("failed"),
                QStringLiteral("Owner signature does not recover to the manifest owner address.")));
    }

    // --- Golden packages --------------------------------------------------

    void goldenSignatureLines_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QJsonObject>("expected");
        // One row per case, named after its package file, for each Signature line whose status is
        // not unchecked.
        const QJsonObject cases =
            QJsonDocument::fromJson(readFileOrDie(QDir(goldenDir()).filePath("cases.json")))
                .object();
        for (const QJsonValue &entry : cases.value("cases").toArray()) {
            const QJsonObject c = entry.toObject();
            const QJsonArray checks = c.value("checks").toArray();
            for (const QJsonValue &check : checks) {
                const QJsonObject line = check.toObject();
                // Comparing a QJsonValue with a string literal converts the literal to a JSON
                // string value first.
                if (line.value("name") == "Signature" && line.value("status") != "unchecked")
                    QTest::newRow(qPrintable(c.value("file").toString()))
                        << c.value("file").toString() << line;
            }
        }
    }
    void goldenSignatureLines() {
        QFETCH(QString, file);
        QFETCH(QJsonObject, expected);
        // Constructed with nullptr; only inspectFile is used here.
        const ProofPackageRestorer restorer(nullptr);
        const ProofPackagePreview preview = restorer.inspectFile(QDir(goldenDir()).filePath(file));
        const ProofCheckResult line = ProofChecks::signature(preview.record);
        QCOMPARE(describe(line), describeLine(expected.value("name").toString(),
                                              expected.value("status").toString(),
                                              expected.value("detail").toString()));
    }

private:
    // The sentences of the Signature line.
    struct SignatureTexts {
        QString confirmed = QStringLiteral("confirmed");
        QString failed = QStringLiteral("failed");
        // Built per instance from testOwnerAddress, the lower-case form the detail always uses.
        QString recovers = "Signature recovers to " + testOwnerAddress() + ".";
        QString hashMismatch =
            QStringLiteral("Canonical manifest hash does not match the embedded manifest hash.");
        QString notOwner =
            QStringLiteral("Owner signature does not recover to the manifest owner address.");
        QString unchecked = QStringLiteral("Owner signature could not be checked.");
    };

    // Rows that change the manifest or its recorded hash.
    void addManifestHashRows() {
        // The structured binding unpacks by declaration order, so these names must follow the
        // member order of SignatureTexts.
        const auto [confirmed, failed, recovers, hashMismatch, notOwner, unchecked] =
            SignatureTexts();
        const QJsonObject valid = validRecord();
        const QString hash = valid.value(QStringLiteral("manifest_hash")).toString();
        const QString manifestHash = QStringLiteral("manifest_hash");
        QTest::newRow("valid") << valid << confirmed << recovers;
        QTest::newRow("hash upper case")
            << withMember(valid, manifestHash, hash.toUpper()) << confirmed << recovers;
        QTest::newRow("hash with 0x")
            << withMember(valid, manifestHash, "0x" + hash) << failed << hashMismatch;
        // Trimmed for the comparison, but decoded exactly as stored.
        QTest::newRow("hash with spaces")
            << withMember(valid, manifestHash, " " + hash + " ") << failed << unchecked;
        // Sixty-four a digits are a well-formed hash that simply differs.
        QTest::newRow("other hash")
            << withMember(valid, manifestHash, QString(64, u'a')) << failed << hashMismatch;
        // Changing media_len from 1234 to 1235 alters the canonical hash while the stored one
        // stays, so the two hashes differ.
        QTest::newRow("manifest changed after signing")
            << withManifestMember(valid, QStringLiteral("media_len"), 1235) << failed
            << hashMismatch;
    }

    // Rows that change the signature as stored or its bytes.
    void addSignatureRows() {
        const auto [confirmed, failed, recovers, hashMismatch, notOwner, unchecked] =
            SignatureTexts();
        const QJsonObject valid = validRecord();
        const QString signatureHex = storedSignature(valid).mid(2);
        const QByteArray signature = signatureBytes(valid);
        // Read as unsigned so v keeps its value from 0 to 255.
        const int v = uchar(signature[64]);
        const QString ownerSignature = QStringLiteral("owner_signature");
        // A missing 0x and upper-case digits are accepted. 0X, a leading space, an odd digit
        // count, non-hex digits or 64 bytes make the signature unusable.
        QTest::newRow("signature without 0x")
            << withMember(valid, ownerSignature, signatureHex) << confirmed << recovers;
        QTest::newRow("signature upper-case digits")
            << withMember(valid, ownerSignature, "0x" + signatureHex.toUpper()) << confirmed
            << recovers;
        QTest::newRow("signature with 0X")
            << withMember(valid, ownerSignature, "0X" + signatureHex) << failed << unchecked;
        QTest::newRow("signature with spaces")
            << withMember(valid, ownerSignature, " 0x" + signatureHex) << failed << unchecked;
        QTest::newRow("signature odd digits")
            << withMember(valid, ownerSignature, "0x" + signatureHex + "0") << failed << unchecked;
        QTest::newRow("signature non-hex")
            << withMember(valid, ownerSignature, "0x" + signatureHex.left(128) + "zz") << failed
            << unchecked;
        QTest::newRow("signature 64 bytes")
            << withSignatureBytes(valid, signature.left(64)) << failed << unchecked;
        // The 0-or-1 form is accepted here too.
        QTest::newRow("v as 0 or 1")
            << withSignatureBytes(valid, withV(signature, v - 27)) << confirmed << recovers;
        // v + 2 gives 29 or 30, both outside the accepted ids.
        QTest::newRow("v 29") << withSignatureBytes(valid, withV(signature, v + 2)) << failed
                              << unchecked;
        QTest::newRow("v 31") << withSignatureBytes(valid, withV(signature, 31)) << failed
                              << unchecked;
        QTest::newRow("r zero") << withSignatureBytes(valid, withR(signature, QByteArray(32, '\0')))
                                << failed << unchecked;
        QTest::newRow("s = n") << withSignatureBytes(valid, withS(signature, kGroupOrder)) << failed
                               << unchecked;
        // The flipped parity still recovers an address, just a different one, so this row fails as
        // not the owner rather than unchecked.
        QTest::newRow("other parity")
            << withSignatureBytes(valid, withV(signature, v == 27 ? 28 : 27)) << failed << notOwner;
        QTest::newRow("manifest not serialisable")
            << withManifestMember(valid, QStringLiteral("media_sha256"), QStringLiteral("abc"))
            << failed << unchecked;
    }

    // The EIP-55 checksum form: a hexadecimal letter is upper case where the
    // matching nibble of the Keccak-256 of the lower-case digits is 8 or more.
    static QString eip55(const QString &address) {
        // Works on the lower-case digits without 0x; the checksum hashes that text, not the
        // address bytes.
        const QString digits = address.mid(2).toLower();
        const QByteArray digest = keccak256(digits.toLatin1());
        QString mixed = QStringLiteral("0x");
        for (qsizetype i = 0; i < digits.size(); ++i) {
            // Even positions take the high nibble of digest byte i / 2 and odd ones the low
            // nibble; digit 3 uses the low nibble of byte 1.
            const int nibble = (uchar(digest[i / 2]) >> (i % 2 == 0 ? 4 : 0)) & 0xF;
            mixed += nibble >= 8 ? digits[i].toUpper() : digits[i];
        }
        return mixed;
    }
};

QTEST_GUILESS_MAIN(TestProofChecks)
#include "tst_proof_checks.moc"
