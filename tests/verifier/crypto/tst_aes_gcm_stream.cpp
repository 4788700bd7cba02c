/*
 * Checks that AesGcmDecryptor, fed ciphertext in pieces of any size, returns the plaintext that
 * the test sealer encrypted in one go. It must also accept the tag exactly once at the end.
 * Further cases cover altered ciphertext, a short tag, and construction with a wrong-sized key or
 * nonce.
 */
#include "support/aes_gcm_sealer.h"
#include "verifier/crypto/aes_gcm.h"
#include "verifier/crypto/aes_gcm_stream.h"

#include <QtTest>

using namespace qvn;

namespace {

const QByteArray key = QByteArray(32, '\x42');
const QByteArray nonce = QByteArrayLiteral("twelve bytes");

// Each byte is i*7+3, wrapped to a char; byte 40, for example, is 283 wrapped to 27. Because the
// pattern differs by position, a misplaced piece shows up as a mismatch.
QByteArray plaintextOf(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

// Decrypts `sealed` in pieces of `step` bytes, in place.
QByteArray decryptInPieces(AesGcmDecryptor &cipher, QByteArray ciphertext, qsizetype step) {
    // The copy taken by value is decrypted in place. The last piece may be shorter: 100000 bytes
    // in steps of 777 gives 128 full pieces and a final one of 544.
    for (qsizetype at = 0; at < ciphertext.size(); at += step) {
        const qsizetype n = qMin(step, ciphertext.size() - at);
        cipher.update(ciphertext.constData() + at, ciphertext.data() + at, n);
    }
    return ciphertext;
}

} // namespace

class TestAesGcmStream : public QObject {
    Q_OBJECT

private slots:
    void piecesGiveTheWholeOpening_data();
    void piecesGiveTheWholeOpening();
    void alteredBytesFailTheTag();
    void badKeyOrNonce();
};

void TestAesGcmStream::piecesGiveTheWholeOpening_data() {
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<qsizetype>("step");
    QTest::newRow("empty") << qsizetype(0) << qsizetype(16);
    QTest::newRow("one piece") << qsizetype(1000) << qsizetype(4096);
    QTest::newRow("odd pieces") << qsizetype(100000) << qsizetype(777);
    QTest::newRow("single bytes") << qsizetype(50) << qsizetype(1);
}

void TestAesGcmStream::piecesGiveTheWholeOpening() {
    QFETCH(qsizetype, size);
    QFETCH(qsizetype, step);
    const QByteArray plaintext = plaintextOf(size);
    const test::GcmSealed sealed = test::sealAesGcm(key, nonce, {}, plaintext);
    AesGcmDecryptor cipher(key, nonce);
    QCOMPARE(decryptInPieces(cipher, sealed.ciphertext, step), plaintext);
    QVERIFY(cipher.verify(sealed.tag));
    // A second verify after a successful one is refused.
    QVERIFY(!cipher.verify(sealed.tag)); // the message has ended
}

void TestAesGcmStream::alteredBytesFailTheTag() {
    const test::GcmSealed sealed = test::sealAesGcm(key, nonce, {}, plaintextOf(5000));
    QByteArray altered = sealed.ciphertext;
    // Flips the low bit of the last byte, which is reached only in the final, shorter piece (5000
    // = 4*1024 + 904).
    altered[4999] = char(altered.at(4999) ^ 1);
    AesGcmDecryptor cipher(key, nonce);
    decryptInPieces(cipher, altered, 1024);
    QVERIFY(!cipher.verify(sealed.tag));

    AesGcmDecryptor another(key, nonce);
    decryptInPieces(another, sealed.ciphertext, 1024);
    // The ciphertext is intact, but a 15-byte prefix of the tag still fails.
    QVERIFY(!another.verify(sealed.tag.first(15)));
}

void TestAesGcmStream::badKeyOrNonce() {
    QVERIFY_THROWS_EXCEPTION(CryptoError, AesGcmDecryptor(key.first(16), nonce));
    QVERIFY_THROWS_EXCEPTION(CryptoError, AesGcmDecryptor(key, nonce.first(8)));
}

QTEST_GUILESS_MAIN(TestAesGcmStream)
#include "tst_aes_gcm_stream.moc"
