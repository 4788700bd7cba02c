// The File and Signature check lines: their status and detail for each kind of record,
// and for the golden packages.

#include "proof_checks_fixture.h"

#include "support/test_paths.h"
#include "support/test_signer.h"
#include "verifier/checks/proof_checks.h"
#include "verifier/crypto/keccak256.h"
#include "verifier/domain/export/proof_package_restorer.h"
#include "verifier/domain/proof/proof_manifest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// A fixed 64-digit hex fingerprint used as the media SHA-256 in records and in the File rows.
const QString kSampleSha =
    QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");

// A record signed by the test signer with media length 1234 and type image/jpeg; every
// signatureCheck row alters a copy of it.
QJsonObject validRecord() {
    return signedProofRecord(kSampleSha, 1234, QStringLiteral("image/jpeg"));
}

// Takes the object by value, so the caller's record is left unchanged and each row gets its own
// copy.
QJsonObject withMember(QJsonObject map, const QString &key, const QJsonValue &value) {
    map.insert(key, value);
    return map;
}

// Replaces a member inside the nested manifest without signing again, so the stored manifest_hash
// and signature still refer to the old manifest.
QJsonObject withManifestMember(const QJsonObject &record, const QString &key,
                               const QJsonValue &value) {
    return withMember(record, QStringLiteral("manifest"),
                      withMember(record.value(QStringLiteral("manifest")).toObject(), key, value));
}

QString storedSignature(const QJsonObject &record) {
    return record.value(QStringLiteral("owner_signature")).toString();
}

QJsonObject withSignatureBytes(const QJsonObject &record, const QByteArray &signature) {
    return withMember(record, QStringLiteral("owner_signature"),
                      "0x" + QString::fromLatin1(signature.toHex()));
}

// Drops the first two characters, the stored prefix, before decoding the hex into the 65 signature
// bytes.
QByteArray signatureBytes(const QJsonObject &record) {
    return QByteArray::fromHex(storedSignature(record).mid(2).toLatin1());
}

// A line as the user reads it: name, status and detail.
QString describeLine(const QString &name, const QString &status, const QString &detail) {
    // Joining the three parts into one string lets a failed QCOMPARE print the whole line at once.
    return name + " | " + status + " | " + detail;
}

QString describe(const ProofCheckResult &line) {
    return describeLine(line.name(), line.statusName(), line.detail);
}

QString signatureLine(const QString &status, const QString &detail) {
    return describeLine(QStringLiteral("Signature"), status, detail);
}

} // namespace

class TestProofChecksLines : public QObject {
    Q_OBJECT
private slots:
    // --- File check -------------------------------------------------------

    void fileCheck_data() {
        QTest::addColumn<QString>("decrypted");
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<QString>("manifest"); // "-" for no proof record
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("detail");
        // Sixty-four zeros: a well-formed fingerprint that differs from kSampleSha.
        const QString other = QString(64, u'0');
        const QString matches =
            QStringLiteral("Decrypted media matches the fingerprint recorded in this package.");
        const QString notPackage =
            QStringLiteral("Decrypted media does not match the fingerprint in the package.");
        const QString notManifest =
            QStringLiteral("Decrypted media does not match the signed manifest.");
        // "-" means no manifest digest, so only the decrypted and package fingerprints are
        // compared.
        QTest::newRow("no manifest, equal") << kSampleSha << kSampleSha << "-"
                                            << "confirmed" << matches;
        QTest::newRow("all equal")
            << kSampleSha << kSampleSha << kSampleSha << "confirmed" << matches;
        // Leading and trailing whitespace and upper-case digits are accepted in both the package
        // fingerprint and the manifest digest.
        QTest::newRow("upper-case fingerprint, spaces")
            << kSampleSha << " " + kSampleSha.toUpper() + "\n"
            << "\t" + kSampleSha.toUpper() << "confirmed" << matches;
        // When the package fingerprint differs, its detail is reported even if the manifest
        // differs as well.
        QTest::newRow("package differs")
            << kSampleSha << other << kSampleSha << "failed" << notPackage;
        QTest::newRow("package and manifest differ")
            << kSampleSha << other << other << "failed" << notPackage;
        QTest::newRow("manifest differs")
            << kSampleSha << kSampleSha << other << "failed" << notManifest;
        // A "0x" prefix on the manifest digest is not stripped, so the digest no longer matches.
        QTest::newRow("manifest with 0x differs")
            << kSampleSha << kSampleSha << "0x" + kSampleSha << "failed" << notManifest;
        // An empty digest is a present value, unlike "-", and fails as a mismatch.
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

    // --- Signature check --------------------------------------------------

    void absentWithoutSignature() {
        const QString absent = signatureLine(
            QStringLiteral("absent"), QStringLiteral("This package has no owner signature."));
        QCOMPARE(describe(ProofChecks::signature(std::nullopt)), absent);
        // A signature of only whitespace counts as no signature at all.
        const QJsonObject blank =
            withMember(validRecord(), QStringLiteral("owner_signature"), QStringLiteral(" \t "));
        QCOMPARE(describe(ProofChecks::signature(ProofRecord::fromJson(blank))), absent);
    }

    void signatureCheck_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("detail");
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
        // Four spellings of the same address as stored in the manifest; each must still confirm.
        const QString owner = testOwnerAddress();
        QTest::newRow("lower case") << owner;
        QTest::newRow("EIP-55 mixed case") << eip55(owner);
        QTest::newRow("without 0x") << owner.mid(2);
        // Surrounding spaces and an upper-case "0X" are accepted for the owner address, whereas
        // the same forms make a stored signature fail.
        QTest::newRow("upper case with 0X and spaces") << " 0X" + owner.mid(2).toUpper() + " ";
    }
    void ownerAddressForms() {
        QFETCH(QString, storedOwner);
        SignedRecordFields fields;
        fields.mediaSha256 = kSampleSha;
        fields.mediaLength = 7;
        fields.ownerAddress = storedOwner;
        const QJsonObject record = signedProofRecord(fields);
        // Checks that the signer stored the spelling unchanged, so the row really exercises that
        // form.
        QCOMPARE(record.value("manifest").toObject().value("owner_address").toString(),
                 storedOwner);
        const ProofCheckResult line = ProofChecks::signature(ProofRecord::fromJson(record));
        // The detail always names the signer in lower case.
        QCOMPARE(describe(line),
                 signatureLine(QStringLiteral("confirmed"),
                               "Signature recovers to " + testOwnerAddress() + "."));
    }

    // A well-formed signature from another key over a manifest naming the test owner recovers, but
    // to a different address, so it fails with the not-owner detail rather than unchecked.
    void validSignatureByAnotherKey() {
        SignedRecordFields fields;
        fields.mediaSha256 = kSampleSha;
        fields.mediaLength = 7;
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
        // Reads cases.json from the golden directory; each Signature check whose status is not
        // unchecked becomes a row named by its package file.
        const QJsonObject cases =
            QJsonDocument::fromJson(readFileOrDie(QDir(goldenDir()).filePath("cases.json")))
                .object();
        for (const QJsonValue &entry : cases.value("cases").toArray()) {
            const QJsonObject c = entry.toObject();
            const QJsonArray checks = c.value("checks").toArray();
            for (const QJsonValue &check : checks) {
                const QJsonObject line = check.toObject();
                if (line.value("name") == "Signature" && line.value("status") != "unchecked")
                    QTest::newRow(qPrintable(c.value("file").toString()))
                        << c.value("file").toString() << line;
            }
        }
    }
    void goldenSignatureLines() {
        QFETCH(QString, file);
        QFETCH(QJsonObject, expected);
        // Only the record that inspectFile reads from the package feeds the Signature check.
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
        QString recovers = "Signature recovers to " + testOwnerAddress() + ".";
        QString hashMismatch =
            QStringLiteral("Canonical manifest hash does not match the embedded manifest hash.");
        QString notOwner =
            QStringLiteral("Owner signature does not recover to the manifest owner address.");
        QString unchecked = QStringLiteral("Owner signature could not be checked.");
    };

    // Rows that change the manifest or its recorded hash.
    void addManifestHashRows() {
        // The structured binding takes the six texts in member order, so these names must keep the
        // struct's order; notOwner goes unused here.
        const auto [confirmed, failed, recovers, hashMismatch, notOwner, unchecked] =
            SignatureTexts();
        const QJsonObject valid = validRecord();
        const QString hash = valid.value(QStringLiteral("manifest_hash")).toString();
        const QString manifestHash = QStringLiteral("manifest_hash");
        QTest::newRow("valid") << valid << confirmed << recovers;
        // Upper-case hex in manifest_hash still matches the canonical hash.
        QTest::newRow("hash upper case")
            << withMember(valid, manifestHash, hash.toUpper()) << confirmed << recovers;
        // A "0x" prefix is not accepted on manifest_hash and counts as a different hash.
        QTest::newRow("hash with 0x")
            << withMember(valid, manifestHash, "0x" + hash) << failed << hashMismatch;
        // Trimmed for the comparison, but decoded exactly as stored.
        QTest::newRow("hash with spaces")
            << withMember(valid, manifestHash, " " + hash + " ") << failed << unchecked;
        QTest::newRow("other hash")
            << withMember(valid, manifestHash, QString(64, u'a')) << failed << hashMismatch;
        // Changing media_len after signing makes the canonical hash differ from the stored one.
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
        // The recovery byte read as 0 to 255 so nearby values can be derived from it; the
        // other-parity row treats 27 and 28 as the valid pair.
        const int v = uchar(signature[64]);
        const QString ownerSignature = QStringLiteral("owner_signature");
        // The prefix is optional and the hex digits may be upper case, but "0X" or leading spaces
        // make the signature undecodable.
        QTest::newRow("signature without 0x")
            << withMember(valid, ownerSignature, signatureHex) << confirmed << recovers;
        QTest::newRow("signature upper-case digits")
            << withMember(valid, ownerSignature, "0x" + signatureHex.toUpper()) << confirmed
            << recovers;
        QTest::newRow("signature with 0X")
            << withMember(valid, ownerSignature, "0X" + signatureHex) << failed << unchecked;
        QTest::newRow("signature with spaces")
            << withMember(valid, ownerSignature, " 0x" + signatureHex) << failed << unchecked;
        // An extra digit gives an odd count, which cannot decode to whole bytes.
        QTest::newRow("signature odd digits")
            << withMember(valid, ownerSignature, "0x" + signatureHex + "0") << failed << unchecked;
        // left(128) keeps the digits of r and s and puts "zz" where the recovery byte's digits
        // were.
        QTest::newRow("signature non-hex")
            << withMember(valid, ownerSignature, "0x" + signatureHex.left(128) + "zz") << failed
            << unchecked;
        // Without the 65th byte there is no recovery byte, so recovery cannot start.
        QTest::newRow("signature 64 bytes")
            << withSignatureBytes(valid, signature.left(64)) << failed << unchecked;
        // v is accepted as 0 or 1 as well as in its 27-based form, and the result is the same.
        QTest::newRow("v as 0 or 1")
            << withSignatureBytes(valid, withV(signature, v - 27)) << confirmed << recovers;
        // v + 2 leaves the accepted range, so the signature cannot be checked.
        QTest::newRow("v 29") << withSignatureBytes(valid, withV(signature, v + 2)) << failed
                              << unchecked;
        QTest::newRow("v 31") << withSignatureBytes(valid, withV(signature, 31)) << failed
                              << unchecked;
        // r = 0 and s = n fall outside 1 to n - 1 and are rejected before any recovery.
        QTest::newRow("r zero") << withSignatureBytes(valid, withR(signature, QByteArray(32, '\0')))
                                << failed << unchecked;
        QTest::newRow("s = n") << withSignatureBytes(valid, withS(signature, kGroupOrder)) << failed
                               << unchecked;
        // Flipping the parity recovers a valid but different key, so the result is the not-owner
        // detail rather than unchecked.
        QTest::newRow("other parity")
            << withSignatureBytes(valid, withV(signature, v == 27 ? 28 : 27)) << failed << notOwner;
        // A media_sha256 of "abc" prevents the canonical manifest from being built, so the
        // signature cannot be checked.
        QTest::newRow("manifest not serialisable")
            << withManifestMember(valid, QStringLiteral("media_sha256"), QStringLiteral("abc"))
            << failed << unchecked;
    }

    // The EIP-55 checksum form: a hexadecimal letter is upper case where the
    // matching nibble of the Keccak-256 of the lower-case digits is 8 or more.
    static QString eip55(const QString &address) {
        // The hash covers the 40 lower-case digits without the "0x" prefix.
        const QString digits = address.mid(2).toLower();
        const QByteArray digest = keccak256(digits.toLatin1());
        QString mixed = QStringLiteral("0x");
        for (qsizetype i = 0; i < digits.size(); ++i) {
            // An even index takes the high nibble of byte i / 2 and an odd index the low one; for
            // example, i = 3 uses the low nibble of digest[1].
            const int nibble = (uchar(digest[i / 2]) >> (i % 2 == 0 ? 4 : 0)) & 0xF;
            // toUpper leaves the digits 0 to 9 unchanged, so only the letters a to f change case.
            mixed += nibble >= 8 ? digits[i].toUpper() : digits[i];
        }
        return mixed;
    }
};

QTEST_GUILESS_MAIN(TestProofChecksLines)
#include "tst_proof_checks_lines.moc"
