/*
 * Tests the crypto layer against Wycheproof vector files for AES-GCM, HMAC-SHA256 and
 * PBKDF2-HMAC-SHA256, and against OpenSSL's PBKDF2 as a second reference. A sealed body is laid
 * out as a 12-byte nonce, a 16-byte tag, then the ciphertext, which the tests build as nonce + tag
 * + ct and slice at 12 and 28. Other cases check that a failure wipes the output and that wrong
 * sizes are refused. They also check that the password is hashed as UTF-8 exactly as typed, that a
 * cancel stops a long derivation, and that one-shot and incremental SHA-256 agree.
 */
#include "support/aes_gcm_sealer.h"
#include "support/test_paths.h"
#include "verifier/base/unlock_control.h"
#include "verifier/crypto/aes_gcm.h"
#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/crypto/hmac_sha256.h"
#include "verifier/crypto/pbkdf2.h"
#include "verifier/crypto/sha256.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <openssl/evp.h>

#include <thread>

using namespace qvn;

namespace {

// Reads the named file from the vector directory and returns its testGroups array. A missing key
// yields an empty array, which the AES-GCM row count then catches.
QJsonArray wycheproofGroups(const QString &fileName) {
    const QByteArray text = test::readFileOrDie(test::wycheproofDir() + u'/' + fileName);
    return QJsonDocument::fromJson(text).object().value(u"testGroups").toArray();
}

// A missing or non-string field becomes empty bytes.
QByteArray hexOf(const QJsonObject &test, const char *key) {
    return QByteArray::fromHex(test.value(QLatin1String(key)).toString().toLatin1());
}

QString rowName(const QJsonObject &test) {
    return QStringLiteral("tc%1 %2")
        .arg(test.value(u"tcId").toInt())
        .arg(test.value(u"comment").toString());
}

// Reference derivation through OpenSSL with SHA-256 and 32 bytes of output. A failure aborts the
// whole run through qFatal rather than being reported as a mismatch.
QByteArray opensslPbkdf2(QByteArrayView password, QByteArrayView salt, int iterations) {
    QByteArray out(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.data()), int(salt.size()),
                          iterations, EVP_sha256(), 32,
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        qFatal("PKCS5_PBKDF2_HMAC failed");
    return out;
}

// Copies the derived key out of its returned holder so the tests can compare plain byte arrays.
QByteArray derive(qint64 iterations, const QString &password, QByteArrayView salt,
                  const UnlockControl *control = nullptr) {
    return derivePbkdf2Key(iterations, password, salt, control).view().toByteArray();
}

const QByteArray fixedKey =
    QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray fixedNonce = QByteArray::fromHex("cafebabefacedbaddecaf888");

} // namespace

class TestCipherEngine : public QObject {
    Q_OBJECT

private slots:
    void wycheproofAesGcm_data();
    void wycheproofAesGcm();
    void wycheproofHmacSha256_data();
    void wycheproofHmacSha256();
    void wycheproofPbkdf2_data();
    void wycheproofPbkdf2();

    void bodyOfExactly28BytesOpensToEmpty();
    void bodyOf27BytesFails();
    void anyFlippedBodyBitFails();
    void failedOpeningWipesCallerBuffer();
    void wrongKeyLengthFails();
    void handlerOpensLikeEngine();

    void derivationMatchesOpenSsl_data();
    void derivationMatchesOpenSsl();
    void iterationsBelowOneCountAsOne();
    void passwordIsUtf8AsTyped();
    void anyInputChangeChangesKey();
    void cancelledDerivationStops();

    void fingerprints();
};

void TestCipherEngine::wycheproofAesGcm_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("nonce");
    QTest::addColumn<QByteArray>("aad");
    QTest::addColumn<QByteArray>("msg");
    QTest::addColumn<QByteArray>("ct");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<bool>("valid");
    int rows = 0;
    // Only groups with 256-bit keys, 96-bit IVs and 128-bit tags are kept; all other groups are
    // skipped.
    for (const QJsonValue &groupValue : wycheproofGroups(QStringLiteral("aes_gcm_test.json"))) {
        const QJsonObject group = groupValue.toObject();
        if (group.value(u"keySize").toInt() != 256 || group.value(u"ivSize").toInt() != 96 ||
            group.value(u"tagSize").toInt() != 128)
            continue;
        for (const QJsonValue &testValue : group.value(u"tests").toArray()) {
            const QJsonObject test = testValue.toObject();
            // "acceptable" vectors may go either way; none of this size exist today.
            const QString result = test.value(u"result").toString();
            if (result == u"acceptable")
                continue;
            QTest::newRow(qPrintable(rowName(test)))
                << hexOf(test, "key") << hexOf(test, "iv") << hexOf(test, "aad")
                << hexOf(test, "msg") << hexOf(test, "ct") << hexOf(test, "tag")
                << (result == u"valid");
            ++rows;
        }
    }
    // If the file is missing or the filter matches nothing, no rows are made. This check then
    // fails the data step instead of letting the test pass on zero rows.
    QVERIFY2(rows > 60, "the AES-GCM vectors were not found");
}

void TestCipherEngine::wycheproofAesGcm() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, nonce);
    QFETCH(QByteArray, aad);
    QFETCH(QByteArray, msg);
    QFETCH(QByteArray, ct);
    QFETCH(QByteArray, tag);
    QFETCH(bool, valid);
    // Prefilled with 'x', so the later comparison proves that open overwrote every byte.
    QByteArray buffer(ct.size(), 'x');
    if (valid) {
        QCOMPARE(AesGcm::open(key, {nonce, aad, ct, tag}), msg);
        AesGcm::open(key, {nonce, aad, ct, tag}, std::span<char>(buffer.data(), buffer.size()));
        QCOMPARE(buffer, msg);
        // The body form has no place for associated data, so it is tried only on vectors whose aad
        // is empty.
        if (aad.isEmpty())
            QCOMPARE(AesGcm::openBody(key, nonce + tag + ct), msg);
    } else {
        QVERIFY_THROWS_EXCEPTION(CryptoError, AesGcm::open(key, {nonce, aad, ct, tag}));
        if (aad.isEmpty())
            QVERIFY_THROWS_EXCEPTION(CryptoError, AesGcm::openBody(key, nonce + tag + ct));
    }
}

void TestCipherEngine::wycheproofHmacSha256_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("msg");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<bool>("valid");
    for (const QJsonValue &groupValue : wycheproofGroups(QStringLiteral("hmac_sha256_test.json"))) {
        const QJsonObject group = groupValue.toObject();
        if (group.value(u"tagSize").toInt() != 256)
            continue; // truncated tags are not used here
        for (const QJsonValue &testValue : group.value(u"tests").toArray()) {
            const QJsonObject test = testValue.toObject();
            QTest::newRow(qPrintable(QStringLiteral("k%1 ").arg(group.value(u"keySize").toInt()) +
                                     rowName(test)))
                << hexOf(test, "key") << hexOf(test, "msg") << hexOf(test, "tag")
                << (test.value(u"result").toString() == u"valid");
        }
    }
}

void TestCipherEngine::wycheproofHmacSha256() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, msg);
    QFETCH(QByteArray, tag);
    QFETCH(bool, valid);
    // An invalid vector passes only if the computed tag differs from the one given.
    QCOMPARE(hmacSha256(key, msg) == tag, valid);
}

void TestCipherEngine::wycheproofPbkdf2_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("dk");
    int skipped = 0;
    for (const QJsonValue &groupValue :
         wycheproofGroups(QStringLiteral("pbkdf2_hmacsha256_test.json"))) {
        for (const QJsonValue &testValue : groupValue.toObject().value(u"tests").toArray()) {
            const QJsonObject test = testValue.toObject();
            const QByteArray password = hexOf(test, "password");
            // Decoding invalid UTF-8 substitutes replacement characters, so the round trip no
            // longer equals the original bytes and such a password is skipped.
            const QString text = QString::fromUtf8(password);
            // Passwords arrive as text: bytes that are not UTF-8 cannot be typed. The
            // engine derives one 32-byte block; a shorter dkLen is its prefix.
            if (test.value(u"dkLen").toInt() > 32 || text.toUtf8() != password) {
                ++skipped;
                continue;
            }
            QTest::newRow(qPrintable(rowName(test)))
                << text << hexOf(test, "salt") << test.value(u"iterationCount").toInt()
                << hexOf(test, "dk");
        }
    }
    qInfo("PBKDF2 vectors skipped (dkLen over 32 or password not UTF-8): %d", skipped);
}

void TestCipherEngine::wycheproofPbkdf2() {
    QFETCH(QString, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, dk);
    // Compares only the prefix of the 32-byte result that matches dk's length; a vector with dkLen
    // 20 checks the first 20 bytes.
    QCOMPARE(derive(iterations, password, salt).first(dk.size()), dk);
}

// 12 nonce + 16 tag + 0 ciphertext = 28 bytes, the smallest body, and it opens to empty plaintext.
void TestCipherEngine::bodyOfExactly28BytesOpensToEmpty() {
    const QByteArray body = test::sealV1Body(fixedKey, fixedNonce, {});
    QCOMPARE(body.size(), 28);
    const QByteArray plain = AesGcm::openBody(fixedKey, body);
    QVERIFY(plain.isEmpty());
}

void TestCipherEngine::bodyOf27BytesFails() {
    const QByteArray body = test::sealV1Body(fixedKey, fixedNonce, {});
    // A body one byte short of the minimum, and an empty body, both fail with an authentication
    // error.
    QVERIFY_THROWS_EXCEPTION(AuthenticationError, AesGcm::openBody(fixedKey, body.first(27)));
    QVERIFY_THROWS_EXCEPTION(AuthenticationError, AesGcm::openBody(fixedKey, QByteArrayView()));
}

void TestCipherEngine::anyFlippedBodyBitFails() {
    const QByteArray plain("sealed inner envelope");
    const QByteArray body = test::sealV1Body(fixedKey, fixedNonce, plain);
    QCOMPARE(AesGcm::openBody(fixedKey, body), plain);
    // Flips each byte in turn across the nonce, the tag and the ciphertext. With the 21-byte text
    // that makes 49 damaged bodies, and every one must fail.
    for (qsizetype i = 0; i < body.size(); ++i) {
        QByteArray damaged = body;
        damaged[i] = char(damaged[i] ^ 0x01);
        QVERIFY_THROWS_EXCEPTION(AuthenticationError, AesGcm::openBody(fixedKey, damaged));
    }
    QByteArray otherKey = fixedKey;
    // Flipping the top bit of the key's last byte must also fail.
    otherKey[31] = char(otherKey[31] ^ 0x80);
    QVERIFY_THROWS_EXCEPTION(AuthenticationError, AesGcm::openBody(otherKey, body));
}

void TestCipherEngine::failedOpeningWipesCallerBuffer() {
    const QByteArray plain(1000, 'p');
    const test::GcmSealed sealed = test::sealAesGcm(fixedKey, fixedNonce, "aad", plain);
    QByteArray tag = sealed.tag;
    tag[0] = char(tag[0] ^ 0x01);
    QByteArray buffer(plain.size(), 'x');
    QVERIFY_THROWS_EXCEPTION(AuthenticationError,
                             AesGcm::open(fixedKey, {fixedNonce, "aad", sealed.ciphertext, tag},
                                          std::span<char>(buffer.data(), buffer.size())));
    // After the failed tag check the caller's buffer is all zero, so no unauthenticated plaintext
    // is left in it.
    QCOMPARE(buffer, QByteArray(plain.size(), '\0'));
    // A buffer one byte smaller than the ciphertext is refused with CryptoError.
    QByteArray small(plain.size() - 1, 'x');
    QVERIFY_THROWS_EXCEPTION(
        CryptoError, AesGcm::open(fixedKey, {fixedNonce, "aad", sealed.ciphertext, sealed.tag},
                                  std::span<char>(small.data(), small.size())));
}

void TestCipherEngine::wrongKeyLengthFails() {
    const QByteArray body = test::sealV1Body(fixedKey, fixedNonce, "x");
    // 16- and 33-byte keys are refused. The last call passes an 11-byte nonce through open, with
    // the tag taken at 12..27 and the ciphertext from 28.
    QVERIFY_THROWS_EXCEPTION(CryptoError, AesGcm::openBody(fixedKey.first(16), body));
    QVERIFY_THROWS_EXCEPTION(CryptoError, AesGcm::openBody(fixedKey + "x", body));
    QVERIFY_THROWS_EXCEPTION(CryptoError,
                             AesGcm::open(fixedKey, {body.first(11), QByteArrayView(),
                                                     body.sliced(28), body.sliced(12, 16)}));
}

void TestCipherEngine::handlerOpensLikeEngine() {
    const QByteArray body = test::sealV1Body(fixedKey, fixedNonce, "media");
    const DefaultArchiveEncryptionHandler handler;
    // Calls through the base-class reference, so the interface's dispatch is what is tested. A
    // 27-byte body must fail there too.
    const ArchiveEncryptionHandler &asInterface = handler;
    QCOMPARE(asInterface.decrypt(body, fixedKey), QByteArray("media"));
    QVERIFY_THROWS_EXCEPTION(CryptoError, asInterface.decrypt(body.first(27), fixedKey));
}

void TestCipherEngine::derivationMatchesOpenSsl_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::newRow("one iteration") << "secret" << QByteArray("salt") << 1;
    QTest::newRow("two iterations") << "secret" << QByteArray("salt") << 2;
    QTest::newRow("empty password")
        << "" << QByteArray::fromHex("00112233445566778899aabbccddeeff") << 1000;
    QTest::newRow("empty salt") << "secret" << QByteArray() << 17;
    QTest::newRow("block boundary") << "pw" << QByteArray(16, 's') << 16385;
    QTest::newRow("long password") << QString(200, u'p') << QByteArray(64, 's') << 3;
    QTest::newRow("sealing default") << "correct horse" << QByteArray(16, '\x7f') << 210000;
}

void TestCipherEngine::derivationMatchesOpenSsl() {
    QFETCH(QString, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    // Each row derives once without a control and once with one that is never cancelled. Both must
    // equal OpenSSL, so an idle control must not change the result.
    QCOMPARE(derive(iterations, password, salt),
             opensslPbkdf2(password.toUtf8(), salt, iterations));
    UnlockControl control;
    QCOMPARE(derive(iterations, password, salt, &control),
             opensslPbkdf2(password.toUtf8(), salt, iterations));
}

void TestCipherEngine::iterationsBelowOneCountAsOne() {
    const QByteArray one = derive(1, QStringLiteral("pw"), "salt");
    QCOMPARE(derive(0, QStringLiteral("pw"), "salt"), one);
    QCOMPARE(derive(-5, QStringLiteral("pw"), "salt"), one);
    // With one iteration and a 32-byte output, PBKDF2 is a single HMAC of the salt followed by the
    // big-endian block index 1.
    QCOMPARE(one, hmacSha256("pw", QByteArray("salt") + QByteArray::fromHex("00000001")));
}

void TestCipherEngine::passwordIsUtf8AsTyped() {
    // "café" is hashed as its UTF-8 bytes, with é as c3 a9, and surrounding spaces are not
    // trimmed.
    QCOMPARE(derive(3, QStringLiteral("caf\u00e9"), "salt"),
             opensslPbkdf2("caf\xc3\xa9", "salt", 3));
    QVERIFY(derive(3, QStringLiteral(" pw "), "salt") != derive(3, QStringLiteral("pw"), "salt"));
    // No Unicode normalisation: e + combining acute differs from the precomposed letter.
    QVERIFY(derive(3, QStringLiteral("e\u0301"), "salt") !=
            derive(3, QStringLiteral("\u00e9"), "salt"));
    // A null QString derives the same key as an empty password.
    QCOMPARE(derive(3, QString(), "salt"), opensslPbkdf2("", "salt", 3));
}

void TestCipherEngine::anyInputChangeChangesKey() {
    const QByteArray salt = QByteArray::fromHex("0102030405060708");
    const QByteArray key = derive(10, QStringLiteral("password"), salt);
    // The same inputs give the same key. A one-letter password change, a one-bit salt change, and
    // one iteration more or fewer each give a different key.
    QCOMPARE(derive(10, QStringLiteral("password"), salt), key);
    QVERIFY(derive(10, QStringLiteral("passwore"), salt) != key);
    QByteArray otherSalt = salt;
    otherSalt[7] = char(otherSalt[7] ^ 0x01);
    QVERIFY(derive(10, QStringLiteral("password"), otherSalt) != key);
    QVERIFY(derive(11, QStringLiteral("password"), salt) != key);
    QVERIFY(derive(9, QStringLiteral("password"), salt) != key);
}

void TestCipherEngine::cancelledDerivationStops() {
    UnlockControl cancelledBefore;
    // A control that is already cancelled stops even a one-iteration derivation.
    cancelledBefore.cancel();
    QVERIFY_THROWS_EXCEPTION(CancelledError,
                             derive(1, QStringLiteral("pw"), "salt", &cancelledBefore));

    // A count that would take minutes ends soon after the cancel.
    UnlockControl control;
    // Another thread cancels after about 50 ms while two billion iterations are running. The
    // 30-second bound shows the count stopped early. The thread holds control by reference, so it
    // is joined before control goes out of scope.
    std::thread canceller([&control] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        control.cancel();
    });
    QElapsedTimer timer;
    timer.start();
    QVERIFY_THROWS_EXCEPTION(CancelledError,
                             derive(2'000'000'000, QStringLiteral("pw"), "salt", &control));
    canceller.join();
    QVERIFY(timer.elapsed() < 30'000);
}

void TestCipherEngine::fingerprints() {
    // Digests of empty input and of "abc", compared as lower-case hex.
    QCOMPARE(Sha256::hexDigest({}),
             QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    QCOMPARE(Sha256::hexDigest("abc"),
             QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    Sha256 hasher;
    // The pieces "a", empty and "bc" must hash the same as "abc" in one go.
    hasher.update("a");
    hasher.update({});
    hasher.update("bc");
    QCOMPARE(hasher.finishHex(), Sha256::hexDigest("abc"));
    // Once finishHex has run, the hasher refuses further input.
    QVERIFY_THROWS_EXCEPTION(CryptoError, hasher.update("more"));
    // digest returns raw bytes whose hex form equals hexDigest.
    QCOMPARE(Sha256::digest("abc").toHex(), Sha256::hexDigest("abc").toLatin1());
}

QTEST_GUILESS_MAIN(TestCipherEngine)
#include "tst_cipher_engine.moc"
