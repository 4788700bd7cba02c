// Recovering the signer's address from a personal-message signature, and the signatures
// it refuses.

#include "proof_checks_fixture.h"

#include "support/test_signer.h"
#include "verifier/base/errors.h"
#include "verifier/checks/proof_checks.h"
#include "verifier/crypto/crypto_error.h"
#include "verifier/crypto/secp256k1_recovery.h"

#include <QRegularExpression>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks that a 65-byte signature over a personal-message digest recovers the signer's address,
// and that malformed signatures raise an exception instead of aborting. A fixed vector anchors the
// tests: private key 1 signs 32 bytes of 0x11, giving this address and this signature. The first
// test confirms the test signer reproduces that vector. The other tests build variants by swapping
// v, r or s. Accepted rows must recover the key-one address; refused rows expect CryptoError for
// bad values and InvalidArgumentError with an exact message for wrong lengths.
const QString kKeyOneAddress = QStringLiteral("0x7e5f4552091a69125d5dfcb7b8c2659029395bdf");
const QByteArray kElevens = QByteArray(32, '\x11');
const QByteArray kKeyOneSignature =
    QByteArray::fromHex("625704c33dc9ef0c81f521cfac3a731f33800a8a7a99341b638d8e0c64607a3c"
                        "285d904e2355a2c7da1b4e53673028fcd2de2553f845475df3e191d9c4a874371c");

// n - x for a 32-byte big-endian x below n.
QByteArray orderMinus(const QByteArray &x) {
    QByteArray out(32, '\0');
    int borrow = 0;
    // Subtracts byte by byte from the least significant end (index 31). A negative difference
    // takes 256 back and carries a borrow of 1 into the next byte. For example, an n byte of 0x41
    // minus an x byte of 0x50 gives -15, which is stored as 241 with borrow 1. Because x is below
    // n, no borrow is left after index 0.
    for (int i = 31; i >= 0; --i) {
        int d = int(uchar(kGroupOrder[i])) - int(uchar(x[i])) - borrow;
        borrow = d < 0 ? 1 : 0;
        out[i] = char(d < 0 ? d + 256 : d);
    }
    return out;
}

} // namespace

class TestProofChecksRecovery : public QObject {
    Q_OBJECT
private slots:
    // --- Recovery ---------------------------------------------------------

    void signerMatchesIndependentVector() {
        // Pins the test signer to the fixed vector, so later tests that sign with other keys can
        // rely on its output.
        QCOMPARE(addressOf(privateKeyOf(1)), kKeyOneAddress);
        QCOMPARE(personalMessageDigest(kElevens).toHex(),
                 QByteArray("245a48de257ae28de2b11cb8fc02361fe87a20566dc63bec4492c3854b1aae52"));
        QCOMPARE(signPersonalHash(privateKeyOf(1), kElevens).toHex(), kKeyOneSignature.toHex());
    }

    void recoversAddress_data() {
        QTest::addColumn<QByteArray>("signature");
        // v 28 and v 1 give the same recovery id (28 - 27 = 1), so both rows must return the
        // key-one address.
        QTest::newRow("v 28") << kKeyOneSignature;
        QTest::newRow("v 1") << withV(kKeyOneSignature, 1);
        // High s with the other parity is the same signature mirrored; it is accepted.
        QTest::newRow("high s") << withV(
            withS(kKeyOneSignature, orderMinus(kKeyOneSignature.mid(32, 32))), 27);
        // Replacing s with n - s while moving v from 28 to 27, or from 1 to 0, must recover the
        // same key in either v form.
        QTest::newRow("high s, v 0")
            << withV(withS(kKeyOneSignature, orderMinus(kKeyOneSignature.mid(32, 32))), 0);
    }
    void recoversAddress() {
        QFETCH(QByteArray, signature);
        QCOMPARE(ProofChecks::recoverPersonalAddress(kElevens, signature), kKeyOneAddress);
    }

    void zeroAndTwentySevenAreTheSameId() {
        // Subtracting 27 from the signer's v gives the bare-id form. Both forms must recover the
        // same address, and it must be the signing key's address.
        const QByteArray signature = signPersonalHash(privateKeyOf(0xC0FFEE), kElevens);
        const int v = uchar(signature[64]);
        QCOMPARE(ProofChecks::recoverPersonalAddress(kElevens, withV(signature, v - 27)),
                 ProofChecks::recoverPersonalAddress(kElevens, signature));
        QCOMPARE(ProofChecks::recoverPersonalAddress(kElevens, signature),
                 addressOf(privateKeyOf(0xC0FFEE)));
    }

    void otherParityGivesAnotherAddress() {
        // Flipping v alone selects the other candidate point, so recovery still succeeds but gives
        // a different, well-formed lowercase address.
        const QString address =
            ProofChecks::recoverPersonalAddress(kElevens, withV(kKeyOneSignature, 27));
        QVERIFY(address != kKeyOneAddress);
        QVERIFY(QRegularExpression(QStringLiteral("^0x[0-9a-f]{40}$")).match(address).hasMatch());
    }

    void recoveryFailsWithoutAborting_data() {
        QTest::addColumn<QByteArray>("signature");
        // Only 0, 1, 27 and 28 are accepted. The values just outside either pair (4, 26 and 29 to
        // 31) and 255 must fail.
        QTest::newRow("v 29") << withV(kKeyOneSignature, 29);
        QTest::newRow("v 30") << withV(kKeyOneSignature, 30);
        QTest::newRow("v 31") << withV(kKeyOneSignature, 31);
        QTest::newRow("v 255") << withV(kKeyOneSignature, 255);
        QTest::newRow("v 26") << withV(kKeyOneSignature, 26);
        QTest::newRow("v 4") << withV(kKeyOneSignature, 4);
        // Zero r or s, and values at or above the group order, are out of range and must raise
        // CryptoError.
        QTest::newRow("r zero") << withR(kKeyOneSignature, QByteArray(32, '\0'));
        QTest::newRow("s zero") << withS(kKeyOneSignature, QByteArray(32, '\0'));
        QTest::newRow("r = n") << withR(kKeyOneSignature, kGroupOrder);
        QTest::newRow("r all ones") << withR(kKeyOneSignature, QByteArray(32, '\xff'));
        QTest::newRow("s = n") << withS(kKeyOneSignature, kGroupOrder);
        // x = 5 is not the x-coordinate of a curve point (5^3 + 7 has no square root mod p).
        QTest::newRow("r not on the curve")
            << withR(kKeyOneSignature, QByteArray(31, '\0') + '\x05');
    }
    // Both a crash and a returned address fail the row; only a thrown CryptoError passes.
    void recoveryFailsWithoutAborting() {
        QFETCH(QByteArray, signature);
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
        // With both inputs empty the hash message is expected, so the hash length is checked
        // before the signature length.
        QTest::newRow("both wrong") << QByteArray() << QByteArray() << hashMessage;
        QTest::newRow("signature 64") << kElevens << kKeyOneSignature.left(64) << signatureMessage;
        QTest::newRow("signature 66") << kElevens << kKeyOneSignature + '\0' << signatureMessage;
    }
    void recoveryRefusesWrongLengths() {
        QFETCH(QByteArray, hash);
        QFETCH(QByteArray, signature);
        QFETCH(QString, message);
        // QFAIL runs only if the call returns normally; the catch then compares the message text
        // exactly.
        try {
            ProofChecks::recoverPersonalAddress(hash, signature);
            QFAIL("no error raised");
        } catch (const InvalidArgumentError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void recoveryIdRangeCheckedBeforeLibrary() {
        // Splits r and s out of the vector (v is byte 64) so the lower-level routine can be called
        // directly with a bare recovery id.
        const QByteArray r = kKeyOneSignature.left(32);
        const QByteArray s = kKeyOneSignature.mid(32, 32);
        // Ids outside 0 and 1, on either side, are refused with CryptoError.
        QVERIFY_THROWS_EXCEPTION(CryptoError, recoverSecp256k1PublicKey(kElevens, r, s, 4));
        QVERIFY_THROWS_EXCEPTION(CryptoError, recoverSecp256k1PublicKey(kElevens, r, s, -1));
        // Id 1 is the id that v 28 maps to. Given the output of personalMessageDigest, not the raw
        // 32 bytes, it yields a 64-byte public key.
        QCOMPARE(recoverSecp256k1PublicKey(personalMessageDigest(kElevens), r, s, 1).size(), 64);
    }
};

QTEST_GUILESS_MAIN(TestProofChecksRecovery)
#include "tst_proof_checks_recovery.moc"
