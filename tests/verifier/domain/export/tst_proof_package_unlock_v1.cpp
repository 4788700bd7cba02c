/*
 * Tests unlocking version-1 proof packages through ProofPackageRestorer. Each case seals a package
 * with test::sealV1 and changes one option to provoke a given failure. The package is inspected
 * either from its bytes or from a file, then unlocked into memory with unlock or onto disk with
 * unlockToFile. The result, or the outcome string from test::unlockOutcome, is compared with the
 * expected one. File cases also check that the output gets mode 0600, and that the failures,
 * cancellation and write error tested here add nothing beside the package. Golden cases replay the
 * v1 entries listed in the shared cases.json.
 */
#include "support/file_size_limit.h"
#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/unlock_outcome.h"
#include "support/v1_package_sealer.h"
#include "verifier/base/errors.h"
#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/domain/export/proof_package_restorer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace qvn;
using test::SealedV1;
using test::V1SealOptions;

// Registers V1SealOptions with Qt's meta-type system, which QTest::addColumn and QFETCH need
// before they can carry it as a data column.
Q_DECLARE_METATYPE(V1SealOptions)

namespace {

// The right password for every package sealed here; the "wrong password" row types it with its
// last character dropped.
const QString password = QStringLiteral("correct horse battery staple");

// Lists plain files, hidden ones included so a leftover hidden temporary file would show up;
// subdirectories are not listed.
QStringList entriesOf(const QTemporaryDir &dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Fixed media shared by sealing and comparison; QByteArrayLiteral keeps the embedded zero bytes,
// so the whole literal is the media, not just the part before the first zero.
QByteArray sampleMedia() {
    return QByteArrayLiteral("\xff\xd8\xff\xe0 not really a jpeg \x00\x01\x02");
}

} // namespace

class TestProofPackageUnlockV1 : public QObject {
    Q_OBJECT

private slots:
    void failures_data();
    void failures();
    void saltIsCheckedBeforeDerivation();
    void saltAlphabets_data();
    void saltAlphabets();
    void verifiedFile();
    void verifiedFileReplacesOutput();
    void emptyMedia();
    void inMemoryFromBytes();
    void headerOnlyPackageIsTruncated();
    void reReadFailuresKeepTheirKind();
    void cancelledUnlockLeavesNothing();
    void aFullDiskLeavesNothing();
    void golden_data();
    void golden();
};

// Each row gives sealing options that spoil one part of the package, the password to type, and the
// expected outcome; format failures carry their exact message after "format: ".
void TestProofPackageUnlockV1::failures_data() {
    QTest::addColumn<V1SealOptions>("options");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome");
    // Starts from default options and applies one edit, so each row differs from a well-formed
    // package in a single field.
    const auto with = [](const std::function<void(V1SealOptions &)> &edit) {
        V1SealOptions options;
        edit(options);
        return options;
    };
    QTest::newRow("wrong password") << V1SealOptions() << "correct horse battery stapl"
                                    << "password";
    // Flipping the body byte at offset 0, 20 or 40 always expects "password", not "integrity": in
    // v1 a damaged body reaches the caller the same way as a wrong password.
    QTest::newRow("flipped nonce byte")
        << with([](auto &o) { o.flipBodyByte = 0; }) << password << "password";
    QTest::newRow("flipped tag byte")
        << with([](auto &o) { o.flipBodyByte = 20; }) << password << "password";
    QTest::newRow("flipped ciphertext byte")
        << with([](auto &o) { o.flipBodyByte = 40; }) << password << "password";
    // Swapping in other media after sealing, longer or empty, is what expects "integrity".
    QTest::newRow("replaced media, longer")
        << with([](auto &o) { o.replacementMedia = sampleMedia() + "more"; }) << password
        << "integrity";
    QTest::newRow("replaced media, empty")
        << with([](auto &o) { o.replacementMedia = QByteArray(); }) << password << "integrity";
    QTest::newRow("envelope truncated")
        << with([](auto &o) { o.envelope = QByteArray(3, '\0'); }) << password
        << "format: Sealed inner envelope is truncated.";
    QTest::newRow("envelope header truncated")
        << with([](auto &o) { o.envelope = QByteArray::fromHex("00000003") + "{}"; }) << password
        << "format: Sealed inner envelope header is truncated.";
    QTest::newRow("metadata not an object")
        << with([](auto &o) { o.metadataText = "[]"; }) << password
        << "format: Sealed inner meta is not an object.";
    QTest::newRow("title not text")
        << with([](auto &o) { o.metadataText = R"({"title":7})"; }) << password
        << "format: This package is malformed: its “title” value cannot be read. Ask the sender "
           "for a new copy.";
    QTest::newRow("salt not Base64") << with([](auto &o) { o.saltB64 = "!!!"; }) << password
                                     << "format: Sealed backup KDF salt is malformed.";
    // "abcde" has 5 characters, a length no Base64 text can have because 5 mod 4 is 1.
    QTest::newRow("salt of impossible length")
        << with([](auto &o) { o.saltB64 = "abcde"; }) << password
        << "format: Sealed backup KDF salt is malformed.";
    QTest::newRow("salt padded inside") << with([](auto &o) { o.saltB64 = "ab=c"; }) << password
                                        << "format: Sealed backup KDF salt is malformed.";
    QTest::newRow("salt with space") << with([](auto &o) { o.saltB64 = "Zm9v YmFy"; }) << password
                                     << "format: Sealed backup KDF salt is malformed.";
    QTest::newRow("salt alphabets mixed") << with([](auto &o) { o.saltB64 = "ab+_"; }) << password
                                          << "format: Sealed backup KDF salt is malformed.";
    // "Zm9vYg=" has 7 characters, so its single '=' leaves it one short of a multiple of four.
    QTest::newRow("salt with wrong padding")
        << with([](auto &o) { o.saltB64 = "Zm9vYg="; }) << password
        << "format: Sealed backup KDF salt is malformed.";
}

// Runs each row twice and expects the same outcome both ways: once unlocking in memory from a
// preview of the bytes, once unlocking to a file from a preview of the written package.
void TestProofPackageUnlockV1::failures() {
    QFETCH(V1SealOptions, options);
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    const SealedV1 sealed = test::sealV1(sampleMedia(), options);
    const ProofPackageRestorer restorer = test::defaultRestorer();

    const ProofPackagePreview fromBytes = ProofPackageRestorer::inspect(sealed.bytes);
    QCOMPARE(test::unlockOutcome([&] { restorer.unlock(typed, fromBytes); }), outcome);

    QTemporaryDir dir;
    const QString package = test::writeFile(dir, QStringLiteral("p.qvnproof"), sealed.bytes);
    const QString output = dir.filePath(QStringLiteral("verified.bin"));
    const ProofPackagePreview fromFile = restorer.inspectFile(package);
    QCOMPARE(test::unlockOutcome([&] { restorer.unlockToFile(output, typed, fromFile); }), outcome);
    // The directory must still hold only the package, so the failed unlockToFile left neither
    // output nor temporary file.
    QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("p.qvnproof")});
}

void TestProofPackageUnlockV1::saltIsCheckedBeforeDerivation() {
    // Two billion iterations would take minutes: the salt must fail first.
    SealedV1 sealed = test::sealV1(sampleMedia());
    // Rebuilds a version-1 container around the sealed body whose kdf meta pairs a malformed salt
    // with two billion iterations.
    QJsonObject meta = sealed.meta;
    meta.insert(QStringLiteral("kdf"),
                QJsonObject{{QStringLiteral("alg"), QStringLiteral("pbkdf2-hmac-sha256")},
                            {QStringLiteral("iterations"), 2'000'000'000},
                            {QStringLiteral("salt_b64"), QStringLiteral("!!!")}});
    const ProofPackagePreview preview =
        ProofPackageRestorer::inspect(test::containerBytes(1, meta, sealed.body));
    // The result must be the salt message, not the password outcome a finished derivation would
    // lead to.
    QCOMPARE(test::unlockOutcome([&] { test::defaultRestorer().unlock(password, preview); }),
             QStringLiteral("format: Sealed backup KDF salt is malformed."));
}

// Five rows: one salt written in the standard and the URL-safe alphabet, each padded and unpadded,
// plus an empty salt as an empty string. The encodings use exactly the characters the two
// alphabets spell differently.
void TestProofPackageUnlockV1::saltAlphabets_data() {
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<QString>("saltB64");
    const QByteArray salt = QByteArray::fromHex("fbffbffbefbe01");
    QTest::newRow("standard, padded") << salt << "+/+/++++AQ==";
    QTest::newRow("standard, unpadded") << salt << "+/+/++++AQ";
    QTest::newRow("URL-safe, padded") << salt << "-_-_----AQ==";
    QTest::newRow("URL-safe, unpadded") << salt << "-_-_----AQ";
    QTest::newRow("empty") << QByteArray() << "";
}

// Sets both the raw salt and its text; the unlock can only succeed if that text decodes back to
// the same salt.
void TestProofPackageUnlockV1::saltAlphabets() {
    QFETCH(QByteArray, salt);
    QFETCH(QString, saltB64);
    V1SealOptions options;
    options.salt = salt;
    options.saltB64 = saltB64;
    const SealedV1 sealed = test::sealV1(sampleMedia(), options);
    const UnlockedProofPackage unlocked =
        test::defaultRestorer().unlock(password, ProofPackageRestorer::inspect(sealed.bytes));
    QCOMPARE(unlocked.mediaBytes, sampleMedia());
}

// Checks each field of a successful unlockToFile from a file preview, with GPS values and a proof
// record sealed in.
void TestProofPackageUnlockV1::verifiedFile() {
    V1SealOptions options;
    // Latitude is sealed with surrounding spaces, and the result is expected trimmed.
    options.gpsLatitude.emplace(QStringLiteral(" 48.858370 "));
    options.gpsLongitude.emplace(QStringLiteral("2.294481"));
    options.proof = test::sampleProofRecord();
    const SealedV1 sealed = test::sealV1(sampleMedia(), options);
    QTemporaryDir dir;
    const QString package = test::writeFile(dir, QStringLiteral("p.qvnproof"), sealed.bytes);
    const QString output = dir.filePath(QStringLiteral("verified-1.bin"));
    const ProofPackageRestorer restorer = test::defaultRestorer();
    const ProofPackagePreview preview = restorer.inspectFile(package);

    const VerifiedProofMedia verified = restorer.unlockToFile(output, password, preview);
    QCOMPARE(verified.path, output);
    QCOMPARE(verified.downloadName, QStringLiteral("harbour_at_dawn.jpg"));
    QCOMPARE(verified.title, QStringLiteral("Harbour at dawn"));
    QCOMPARE(verified.description, QStringLiteral("Low tide, first light."));
    QCOMPARE(verified.gpsLatitude, std::optional<QString>(QStringLiteral("48.858370")));
    QCOMPARE(verified.gpsLongitude, std::optional<QString>(QStringLiteral("2.294481")));
    // The result carries the preview that was passed in, source path of the inspected file
    // included.
    QCOMPARE(verified.preview.fingerprint, preview.fingerprint);
    QCOMPARE(verified.preview.sourcePath, preview.sourcePath);
    QVERIFY(verified.preview.record.has_value());
    QCOMPARE(test::readFileOrDie(output), sampleMedia());
    // The output is created with mode 0600, owner read and write only.
    QCOMPARE(test::fileModeOf(output), 0600);
    // After success only the package and the output remain, with no temporary file left.
    QCOMPARE(entriesOf(dir),
             (QStringList{QStringLiteral("p.qvnproof"), QStringLiteral("verified-1.bin")}));
}

// An existing 10000-byte file with mode 0604 is overwritten. The result holds exactly the short
// media, so none of the old bytes remain, and 0600 replaces the old mode.
void TestProofPackageUnlockV1::verifiedFileReplacesOutput() {
    const SealedV1 sealed = test::sealV1(sampleMedia());
    QTemporaryDir dir;
    const QString output = test::writeFile(dir, QStringLiteral("out.bin"), QByteArray(10000, 'x'));
    QFile::setPermissions(output, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadOther);
    test::defaultRestorer().unlockToFile(output, password,
                                         ProofPackageRestorer::inspect(sealed.bytes));
    QCOMPARE(test::readFileOrDie(output), sampleMedia());
    QCOMPARE(test::fileModeOf(output), 0600);

    // A failed unlock leaves an existing file alone.
    QCOMPARE(test::unlockOutcome([&] {
                 test::defaultRestorer().unlockToFile(output, QStringLiteral("wrong"),
                                                      ProofPackageRestorer::inspect(sealed.bytes));
             }),
             QStringLiteral("password"));
    QCOMPARE(test::readFileOrDie(output), sampleMedia());
}

// Seals zero-byte media with no title and a PDF mime type.
void TestProofPackageUnlockV1::emptyMedia() {
    V1SealOptions options;
    options.title = QString();
    options.mime = QStringLiteral("application/pdf");
    const SealedV1 sealed = test::sealV1(QByteArray(), options);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("empty.bin"));
    const VerifiedProofMedia verified = test::defaultRestorer().unlockToFile(
        output, password, ProofPackageRestorer::inspect(sealed.bytes));
    // With no title the download name falls back to a fixed name ending in ".bin", even though the
    // mime type is PDF.
    QCOMPARE(verified.downloadName, QStringLiteral("quorvanecam_media.bin"));
    // An empty file is still created at the output path, with the usual 0600 mode.
    QVERIFY(QFileInfo::exists(output));
    QCOMPARE(QFileInfo(output).size(), 0);
    QCOMPARE(test::fileModeOf(output), 0600);
}

// Unlocks 300000 bytes in memory from a bytes preview; the GPS values sit at the ends of their
// ranges and must come back unchanged.
void TestProofPackageUnlockV1::inMemoryFromBytes() {
    V1SealOptions options;
    options.gpsLatitude.emplace(QStringLiteral("-90.000000"));
    options.gpsLongitude.emplace(QStringLiteral("180.000000"));
    const QByteArray media(300000, 'm');
    const SealedV1 sealed = test::sealV1(media, options);
    const ProofPackagePreview preview = ProofPackageRestorer::inspect(sealed.bytes);
    // A preview inspected from bytes has no source path, and the unlocked result keeps it empty.
    QVERIFY(!preview.sourcePath);

    const UnlockedProofPackage unlocked = test::defaultRestorer().unlock(password, preview);
    QCOMPARE(unlocked.mediaBytes, media);
    QCOMPARE(unlocked.title, QStringLiteral("Harbour at dawn"));
    QCOMPARE(unlocked.description, QStringLiteral("Low tide, first light."));
    QCOMPARE(unlocked.gpsLatitude, std::optional<QString>(QStringLiteral("-90.000000")));
    QCOMPARE(unlocked.gpsLongitude, std::optional<QString>(QStringLiteral("180.000000")));
    QCOMPARE(unlocked.preview.fingerprint, preview.fingerprint);
    QVERIFY(!unlocked.preview.sourcePath);
}

void TestProofPackageUnlockV1::headerOnlyPackageIsTruncated() {
    const SealedV1 sealed = test::sealV1(sampleMedia());
    // containerBytes gets only version and meta, so the container's body is empty; the QVERIFY
    // confirms this before unlocking.
    const ProofPackagePreview preview =
        ProofPackageRestorer::inspect(test::containerBytes(1, sealed.meta));
    QVERIFY(preview.container.body().isEmpty());
    // Both unlock paths give the same truncation message, and the file path leaves the directory
    // empty.
    QCOMPARE(test::unlockOutcome([&] { test::defaultRestorer().unlock(password, preview); }),
             QStringLiteral("format: Proof package is truncated."));
    QTemporaryDir dir;
    QCOMPARE(test::unlockOutcome([&] {
                 test::defaultRestorer().unlockToFile(dir.filePath("out.bin"), password, preview);
             }),
             QStringLiteral("format: Proof package is truncated."));
    QVERIFY(entriesOf(dir).isEmpty());
}

// A preview inspected from a file makes unlock read that file again. Content that no longer
// matches gives "changed", and a missing file gives "file system" rather than a format failure.
void TestProofPackageUnlockV1::reReadFailuresKeepTheirKind() {
    const SealedV1 sealed = test::sealV1(sampleMedia());
    QTemporaryDir dir;
    const QString package = test::writeFile(dir, QStringLiteral("p.qvnproof"), sealed.bytes);
    const ProofPackageRestorer restorer = test::defaultRestorer();
    const ProofPackagePreview preview = restorer.inspectFile(package);

    // Overwrites the inspected package with bytes that are not a package.
    test::writeFile(dir, QStringLiteral("p.qvnproof"), QByteArrayLiteral("not a package at all"));
    QCOMPARE(test::unlockOutcome([&] { restorer.unlock(password, preview); }),
             QStringLiteral("changed"));
    QFile::remove(package);
    QCOMPARE(test::unlockOutcome([&] { restorer.unlock(password, preview); }),
             QStringLiteral("file system"));
}

// The control is cancelled before unlockToFile starts, so the call reports "cancelled" and creates
// nothing in the directory.
void TestProofPackageUnlockV1::cancelledUnlockLeavesNothing() {
    const SealedV1 sealed = test::sealV1(sampleMedia());
    UnlockControl control;
    control.cancel();
    QTemporaryDir dir;
    QCOMPARE(test::unlockOutcome([&] {
                 test::defaultRestorer().unlockToFile(dir.filePath("out.bin"), password,
                                                      ProofPackageRestorer::inspect(sealed.bytes),
                                                      &control);
             }),
             QStringLiteral("cancelled"));
    QVERIFY(entriesOf(dir).isEmpty());
}

void TestProofPackageUnlockV1::aFullDiskLeavesNothing() {
    // The media is 20000 bytes, more than the 8192-byte file size limit that full holds while in
    // scope, so writing the output fails.
    const SealedV1 sealed = test::sealV1(QByteArray(20000, 'm'));
    QTemporaryDir dir;
    const ProofPackagePreview preview = ProofPackageRestorer::inspect(sealed.bytes);
    const test::FileSizeLimit full(8192);
    QCOMPARE(test::unlockOutcome([&] {
                 test::defaultRestorer().unlockToFile(dir.filePath("out.bin"), password, preview);
             }),
             QStringLiteral("file system"));
    // The failed write leaves neither a partial output nor a temporary file.
    QVERIFY(entriesOf(dir).isEmpty());
}

// Builds rows from the v1- entries of the golden cases.json, turning each entry's screen and first
// check into an outcome string.
void TestProofPackageUnlockV1::golden_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("downloadName");
    const QJsonObject cases =
        QJsonDocument::fromJson(
            test::readFileOrDie(test::goldenDir() + QStringLiteral("/cases.json")))
            .object();
    for (const QJsonValue &value : cases.value(u"cases").toArray()) {
        const QJsonObject entry = value.toObject();
        const QString file = entry.value(u"file").toString();
        if (!file.startsWith(u"v1-"))
            continue;
        const QString screen = entry.value(u"screen").toString();
        // Only the first entry of "checks" is read; its status decides the integrity outcome
        // below.
        const QJsonObject fileLine = entry.value(u"checks").toArray().at(0).toObject();
        QString outcome;
        // An entry on the unlock screen maps to "password" whatever its error. A failed first
        // check with the integrity error text maps to "integrity". Anything else is expected to
        // unlock.
        if (screen == u"unlock")
            outcome = QStringLiteral("password");
        else if (fileLine.value(u"status").toString() == u"failed" &&
                 entry.value(u"error").toString() == IntegrityError::text())
            outcome = QStringLiteral("integrity");
        else
            outcome = QStringLiteral("success");
        QTest::newRow(qPrintable(file)) << file << entry.value(u"password").toString() << outcome
                                        << entry.value(u"downloadName").toString();
    }
}

// Unlocks each golden file to disk with its recorded password.
void TestProofPackageUnlockV1::golden() {
    QFETCH(QString, file);
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    QFETCH(QString, downloadName);
    const ProofPackageRestorer restorer = test::defaultRestorer();
    const ProofPackagePreview preview = restorer.inspectFile(test::goldenDir() + u'/' + file);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("verified.bin"));
    std::optional<VerifiedProofMedia> verified;
    QCOMPARE(test::unlockOutcome([&] { verified = restorer.unlockToFile(output, typed, preview); }),
             outcome);
    // Failing cases must leave the directory empty; successful ones are checked for download name,
    // mode and content.
    if (outcome != u"success") {
        QVERIFY(entriesOf(dir).isEmpty());
        return;
    }
    QCOMPARE(verified->downloadName, downloadName);
    QCOMPARE(test::fileModeOf(output), 0600);
    const QByteArray media = test::readFileOrDie(output);
    // The written media must hash to the preview's fingerprint and have the preview's length,
    // matching what the inspection announced.
    QCOMPARE(test::sha256Hex(media), preview.fingerprint);
    QCOMPARE(media.size(), preview.length);
}

// QTEST_GUILESS_MAIN supplies main(), running this class under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestProofPackageUnlockV1)
#include "tst_proof_package_unlock_v1.moc"
