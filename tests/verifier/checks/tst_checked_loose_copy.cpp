/*
 * Tests CheckedLooseCopy::of, which combines a comparison of a loose file's SHA-256 with a package
 * (header fingerprint and optional record fingerprint), the parsed proof record, the Signature
 * check line and, optionally, a fingerprint shown by an unlock. Local helpers build each input:
 * comparisonOf derives the comparison flags and verdict from three fingerprints, recordNaming
 * parses a sample record naming a fingerprint, and signatureLine gives the check line for each
 * status. The first table checks the match kind, which fingerprint matched and the owner carried
 * over; the second checks when sealedMediaShown is set.
 */
#include "verifier/checks/checked_loose_copy.h"

#include "support/package_writer.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::test;

// Lets the QTest columns and QFETCH carry these enums as QVariant values.
Q_DECLARE_METATYPE(qvn::LooseCopyMatch)
Q_DECLARE_METATYPE(qvn::MatchedFingerprint)

namespace {

// The owner in lower case with "0x", as the confirmed Signature line names it; checked.owner must
// equal it exactly.
const QString owner = QStringLiteral("0xdb66752900efe41310e886b2f0d2ebbc48d2a68c");

// unchecked breaks out of the switch and falls through to
// ProofCheckLines::signatureAwaitingUnlock, the line shown before an unlock.
ProofCheckResult signatureLine(CheckStatus status) {
    switch (status) {
    case CheckStatus::confirmed:
        return {CheckKind::signature, status,
                QStringLiteral("Signature recovers to %1.").arg(owner)};
    case CheckStatus::failed:
        return {CheckKind::signature, status,
                QStringLiteral("Owner signature does not recover to the manifest owner address.")};
    case CheckStatus::absent:
        return {CheckKind::signature, status,
                QStringLiteral("This package has no owner signature.")};
    case CheckStatus::unchecked:
        break;
    }
    return ProofCheckLines::signatureAwaitingUnlock();
}

// A comparison of a file whose fingerprint is `file` with a package whose
// header names `header` and whose record names `record` (none: no record).
LooseCopyComparison comparisonOf(const QString &file, const QString &header,
                                 const std::optional<QString> &record) {
    LooseCopyComparison comparison;
    comparison.fileSha256 = file;
    comparison.packageSha256 = header;
    comparison.recordSha256 = record;
    // Plain string comparison: any difference in case counts as different bytes in this helper.
    comparison.matchesPackage = file == header;
    comparison.matchesRecord = record == file;
    // Disagreement between record and header comes first: file b, header a, record b gives
    // recordDisagrees even though the file equals the record.
    comparison.verdict = record && *record != header ? LooseCopyVerdict::recordDisagrees
                         : comparison.matchesPackage ? LooseCopyVerdict::sameBytes
                                                     : LooseCopyVerdict::differentBytes;
    return comparison;
}

// A record naming `fingerprint`, its owner stored in mixed case.
std::optional<ProofRecord> recordNaming(const QString &fingerprint) {
    return ProofRecord::fromJson(
        sampleProofRecord(SampleManifest().withSha256(fingerprint).json()));
}

} // namespace

class TestCheckedLooseCopy : public QObject {
    Q_OBJECT
private slots:
    void establishesWhatWasChecked_data();
    void establishesWhatWasChecked();
    void sealedOnlyWhenAnUnlockShowedIt_data();
    void sealedOnlyWhenAnUnlockShowedIt();
};

void TestCheckedLooseCopy::establishesWhatWasChecked_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("record"); // empty: no record
    QTest::addColumn<CheckStatus>("signature");
    QTest::addColumn<LooseCopyMatch>("match");
    QTest::addColumn<MatchedFingerprint>("matched");
    const QString a = sha256Hex("a");
    const QString b = sha256Hex("b");
    // Only a confirmed signature over an agreeing record gives signedFingerprint; the failed,
    // absent and unchecked rows below give unsignedFingerprint while still matching
    // headerAndRecord.
    QTest::newRow("signed fingerprint")
        << a << a << a << CheckStatus::confirmed << LooseCopyMatch::signedFingerprint
        << MatchedFingerprint::headerAndRecord;
    QTest::newRow("signature fails")
        << a << a << a << CheckStatus::failed << LooseCopyMatch::unsignedFingerprint
        << MatchedFingerprint::headerAndRecord;
    QTest::newRow("record without signature")
        << a << a << a << CheckStatus::absent << LooseCopyMatch::unsignedFingerprint
        << MatchedFingerprint::headerAndRecord;
    QTest::newRow("signature not checked")
        << a << a << a << CheckStatus::unchecked << LooseCopyMatch::unsignedFingerprint
        << MatchedFingerprint::headerAndRecord;
    // Without a record only the header can match.
    QTest::newRow("no record") << a << a << QString() << CheckStatus::absent
                               << LooseCopyMatch::unsignedFingerprint << MatchedFingerprint::header;
    // When the bytes differ nothing matched, so matchedSha256 is nullopt even though the package
    // is signed.
    QTest::newRow("different bytes, signed package")
        << b << a << a << CheckStatus::confirmed << LooseCopyMatch::differentBytes
        << MatchedFingerprint::none;
    // With header and record disagreeing, matched tells which side the file equals: file a gives
    // header, file b gives record.
    QTest::newRow("record disagrees, file is the header's")
        << a << a << b << CheckStatus::confirmed << LooseCopyMatch::recordDisagrees
        << MatchedFingerprint::header;
    QTest::newRow("record disagrees, file is the signed record's")
        << b << a << b << CheckStatus::confirmed << LooseCopyMatch::recordDisagrees
        << MatchedFingerprint::record;
}

void TestCheckedLooseCopy::establishesWhatWasChecked() {
    QFETCH(QString, file);
    QFETCH(QString, header);
    QFETCH(QString, record);
    QFETCH(CheckStatus, signature);
    QFETCH(LooseCopyMatch, match);
    QFETCH(MatchedFingerprint, matched);
    // An empty record column means no record fingerprint and no proof record at all.
    const std::optional<QString> recordSha256 =
        record.isEmpty() ? std::nullopt : std::optional(record);
    const std::optional<ProofRecord> proof =
        recordSha256 ? recordNaming(*recordSha256) : std::nullopt;
    const CheckedLooseCopy checked = CheckedLooseCopy::of(comparisonOf(file, header, recordSha256),
                                                          proof, signatureLine(signature));
    QCOMPARE(checked.match, match);
    QCOMPARE(checked.matched(), matched);
    // matchedSha256 is the file's own fingerprint whenever anything matched, and nullopt
    // otherwise.
    QCOMPARE(checked.matchedSha256(),
             matched == MatchedFingerprint::none ? std::nullopt : std::optional(file));
    QCOMPARE(checked.signature, signatureLine(signature));
    // The owner as the Signature line gives it: lower case, with "0x".
    QCOMPARE(checked.owner, signature == CheckStatus::confirmed ? owner : QString());
    QCOMPARE(checked.fileSha256, file);
    // Without an unlocked fingerprint, of never marks sealed media as shown.
    QVERIFY(!checked.sealedMediaShown);
}

void TestCheckedLooseCopy::sealedOnlyWhenAnUnlockShowedIt_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<std::optional<QString>>("unlocked");
    QTest::addColumn<bool>("sealed");
    const QString a = sha256Hex("a");
    QTest::newRow("not unlocked") << a << std::optional<QString>() << false;
    // The unlocked fingerprint is compared ignoring case: upper-case a still matches the
    // lower-case file fingerprint.
    QTest::newRow("unlocked, same media") << a << std::optional(a.toUpper()) << true;
    // The unlock showed a but the file is b, so nothing sealed was shown; comparisonOf here yields
    // differentBytes.
    QTest::newRow("unlocked, other media") << sha256Hex("b") << std::optional(a) << false;
}

void TestCheckedLooseCopy::sealedOnlyWhenAnUnlockShowedIt() {
    QFETCH(QString, file);
    QFETCH(std::optional<QString>, unlocked);
    QFETCH(bool, sealed);
    const QString a = sha256Hex("a");
    const CheckedLooseCopy checked = CheckedLooseCopy::of(
        comparisonOf(file, a, a), recordNaming(a), signatureLine(CheckStatus::confirmed), unlocked);
    QCOMPARE(checked.sealedMediaShown, sealed);
}

QTEST_GUILESS_MAIN(TestCheckedLooseCopy)
#include "tst_checked_loose_copy.moc"
