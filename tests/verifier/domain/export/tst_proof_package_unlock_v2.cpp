/*
 * Tests unlocking version-2 chunked proof packages, sealed by test::sealV2, to a file and to
 * memory through one member ProofPackageRestorer. Most cases take the preview both from a file
 * written into a temporary directory and from the raw bytes. This means both unlock paths see the
 * same package. Failures are checked for their outcome string and for leaving nothing at the
 * output location. This includes when the package file is replaced after inspection, when the
 * unlock is cancelled and when writes outgrow a size limit. Golden cases replay the v2 entries of
 * cases.json.
 */
#include "support/file_size_limit.h"
#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/unlock_outcome.h"
#include "support/v2_package_sealer.h"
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
using test::SealedV2;
using test::V2SealOptions;

namespace {

// Lists every entry, directories and hidden ones included, so a leftover directory or hidden
// temporary file counts as well.
QStringList entriesOf(const QTemporaryDir &dir) {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Uses 1000-byte plain chunks so rows can damage or swap chunks by index. The sealed metadata
// holds every field the tests read back.
V2SealOptions smallChunks() {
    V2SealOptions options;
    options.plainChunkBytes = 1000;
    options.sealedMetadata =
        R"({"title":"Harbour","description":"At dawn","download_name":"Harbour at Dawn.MOV",)"
        R"("gps_latitude":"48.858370","gps_longitude":"2.294481"})";
    return options;
}

} // namespace

class TestProofPackageUnlockV2 : public QObject {
    Q_OBJECT

    const ProofPackageRestorer m_restorer = test::defaultRestorer();

    // A preview of the package from its file (kept in `dir`), or from its bytes.
    ProofPackagePreview previewOf(const QTemporaryDir &dir, const QByteArray &package,
                                  bool fromFile) const {
        // A bytes preview writes nothing. A file preview writes the bytes as package.qvnproof in
        // dir and inspects that path, so tests expect that name among the entries.
        if (!fromFile)
            return ProofPackageRestorer::inspect(package);
        return m_restorer.inspectFile(
            test::writeFile(dir, QStringLiteral("package.qvnproof"), package));
    }

private slots:
    // Two rows run each unlock test once with a file preview and once with a bytes preview.
    void unlocksToFile_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("preview from the file") << true;
        QTest::newRow("preview from bytes") << false;
    }
    // Unlocks a multi-chunk package to a file and checks each metadata field from smallChunks, the
    // exact media and the 0600 mode.
    void unlocksToFile() {
        QFETCH(bool, fromFile);
        QTemporaryDir dir;
        const SealedV2 sealed = test::sealV2(test::generatedMedia(3500, 1000), smallChunks());
        const ProofPackagePreview preview = previewOf(dir, sealed.bytes, fromFile);
        const QString output = dir.filePath(QStringLiteral("verified.bin"));
        const VerifiedProofMedia verified = m_restorer.unlockToFile(
            output, QStringLiteral("correct horse battery staple"), preview);
        QCOMPARE(verified.path, output);
        QCOMPARE(verified.title, QStringLiteral("Harbour"));
        QCOMPARE(verified.description, QStringLiteral("At dawn"));
        QCOMPARE(verified.downloadName, QStringLiteral("Harbour at Dawn.MOV"));
        QCOMPARE(verified.gpsLatitude, std::optional<QString>(QStringLiteral("48.858370")));
        QCOMPARE(test::readFileOrDie(output), sealed.media);
        QCOMPARE(test::fileModeOf(output), 0600);
    }

    // Reuses the same two rows.
    void unlocksToMemory_data() { unlocksToFile_data(); }
    void unlocksToMemory() {
        QFETCH(bool, fromFile);
        QTemporaryDir dir;
        const SealedV2 sealed = test::sealV2(test::generatedMedia(3500, 1000), smallChunks());
        const ProofPackagePreview preview = previewOf(dir, sealed.bytes, fromFile);
        const UnlockedProofPackage unlocked =
            m_restorer.unlock(QStringLiteral("correct horse battery staple"), preview);
        QCOMPARE(unlocked.mediaBytes, sealed.media);
        QCOMPARE(unlocked.title, QStringLiteral("Harbour"));
        QCOMPARE(unlocked.description, QStringLiteral("At dawn"));
        QCOMPARE(unlocked.gpsLongitude, std::optional<QString>(QStringLiteral("2.294481")));
        // The unlocked result keeps the fingerprint of the preview it was given.
        QCOMPARE(unlocked.preview.fingerprint, preview.fingerprint);
    }

    // The codec's three kinds reach the caller as the three package failures;
    // nothing is left at the output path.
    void failures_data() {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("outcome");
        const QByteArray media = test::generatedMedia(3500, 1000);
        // Seals the same media with smallChunks plus one change and keeps only the package bytes.
        const auto seal = [&media](const std::function<void(V2SealOptions &)> &change) {
            V2SealOptions options = smallChunks();
            change(options);
            return test::sealV2(media, options).bytes;
        };
        const QString right = QStringLiteral("correct horse battery staple");
        QTest::newRow("wrong password")
            << seal([](auto &) {}) << QStringLiteral("wrong") << "password";
        // Damaging one chunk's ciphertext, or declaring a digest of 64 '1' characters instead of
        // the media's own, expects "integrity" and not a format message.
        QTest::newRow("damaged chunk 2")
            << seal([](auto &o) { o.flipCiphertextByteInChunk = 2; }) << right << "integrity";
        QTest::newRow("other fingerprint")
            << seal([](auto &o) { o.mediaSha256 = QString(64, QLatin1Char('1')); }) << right
            << "integrity";
        // One extra byte after the last chunk, and chunks 1 and 2 swapped so their nonces break
        // the counter order, are format failures with their exact messages.
        QTest::newRow("trailing byte")
            << seal([](auto &o) { o.trailingBytes = "x"; }) << right
            << "format: Proof package has trailing bytes after the last chunk.";
        QTest::newRow("swapped frames") << seal([](auto &o) {
            o.swapFrames = {{1, 2}};
        }) << right << "format: Chunk nonce does not match the v2 counter.";
    }
    void failures() {
        QFETCH(QByteArray, package);
        QFETCH(QString, typed);
        QFETCH(QString, outcome);
        // Each row runs with both preview kinds, in a fresh directory each time.
        for (const bool fromFile : {true, false}) {
            QTemporaryDir dir;
            const ProofPackagePreview preview = previewOf(dir, package, fromFile);
            // The output sits in its own subdirectory, created first, so that its emptiness
            // afterwards isolates leftovers from the package file written beside it.
            const QString output = dir.filePath(QStringLiteral("out/verified.bin"));
            QVERIFY(QDir().mkpath(QFileInfo(output).path()));
            QCOMPARE(test::unlockOutcome([&] { m_restorer.unlockToFile(output, typed, preview); }),
                     outcome);
            QVERIFY(QDir(QFileInfo(output).path())
                        .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
            // The in-memory unlock must fail with the same outcome as the file unlock.
            QCOMPARE(test::unlockOutcome([&] { m_restorer.unlock(typed, preview); }), outcome);
        }
    }

    // A package whose stored meta is not canonical is refused as such.
    void nonCanonicalMeta() {
        V2SealOptions options = smallChunks();
        options.nonCanonicalMeta = true;
        const SealedV2 sealed = test::sealV2(test::generatedMedia(3500, 1000), options);
        const QString right = QStringLiteral("correct horse battery staple");
        QTemporaryDir dir;
        const ProofPackagePreview fromFile = previewOf(dir, sealed.bytes, true);
        // Both previews come from the same sealed bytes; only the file one has a source path.
        const ProofPackagePreview fromBytes = previewOf(dir, sealed.bytes, false);
        // From the file and from the bytes alike: the meta is never re-encoded.
        QCOMPARE(test::unlockOutcome([&] { m_restorer.unlock(right, fromFile); }),
                 QStringLiteral("format: Proof package meta is not canonical."));
        QCOMPARE(test::unlockOutcome([&] { m_restorer.unlock(right, fromBytes); }),
                 QStringLiteral("format: Proof package meta is not canonical."));
    }

    // Another package written over the opened one, sealed with the same
    // password, salt and iterations: the unlock must not check it against the
    // record that was shown.
    void aPackageReplacedSinceOpeningIsRefused() {
        V2SealOptions signedOptions = smallChunks();
        // The shown package carries a proof record and the replacement has none; the replacement
        // goes over the same file after inspection.
        signedOptions.proof = QJsonObject{{QStringLiteral("v"), 1}};
        const SealedV2 shown = test::sealV2(test::generatedMedia(3000, 1000), signedOptions);
        const SealedV2 other = test::sealV2(QByteArray(45, 'b'), smallChunks());
        QTemporaryDir dir;
        const ProofPackagePreview preview = previewOf(dir, shown.bytes, true);
        test::writeFile(dir, QStringLiteral("package.qvnproof"), other.bytes);
        const QString output = dir.filePath(QStringLiteral("verified.bin"));
        QCOMPARE(test::unlockOutcome([&] {
                     m_restorer.unlockToFile(output, QStringLiteral("correct horse battery staple"),
                                             preview);
                 }),
                 QStringLiteral("changed"));
        // The refusal leaves the directory holding just the replacement package, with no output.
        QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("package.qvnproof")});
    }

    void malformedSaltStopsBeforeDerivation() {
        // Builds the preview by hand. The inspected meta gets a malformed salt and two billion
        // iterations, and a new container joins it to the original body. The rest of the preview
        // is copied from the inspection.
        const SealedV2 sealed = test::sealV2(test::generatedMedia(10, 1000), smallChunks());
        const ProofPackagePreview inspected = ProofPackageRestorer::inspect(sealed.bytes);
        ProofContainerMeta meta = inspected.container.meta();
        meta.kdf.salt_b64 = QStringLiteral("!!!");
        meta.kdf.iterations = 2000000000; // would take minutes if it ran
        ProofPackagePreview preview = inspected;
        preview.container = ProofContainer(meta, inspected.container.body(), 2);
        // Any password will do, since the salt check must fail before derivation starts.
        QCOMPARE(test::unlockOutcome([&] { m_restorer.unlock(QStringLiteral("x"), preview); }),
                 QStringLiteral("format: Sealed backup KDF salt is malformed."));
    }

    void cancelledUnlockLeavesNoFile() {
        QTemporaryDir dir;
        const SealedV2 sealed = test::sealV2(test::generatedMedia(5000, 1000), smallChunks());
        const ProofPackagePreview preview = previewOf(dir, sealed.bytes, true);
        const QString output = dir.filePath(QStringLiteral("verified.bin"));
        // The callback needs the control it belongs to, which does not exist yet while the lambda
        // is built; self is set right after construction, before any progress can be reported.
        UnlockControl *self = nullptr;
        // Cancels on the first progress report with some bytes done, so the unlock is stopped
        // after it has begun.
        UnlockControl control([&self](qint64 done, qint64) {
            if (done > 0)
                self->cancel();
        });
        self = &control;
        QCOMPARE(test::unlockOutcome([&] {
                     m_restorer.unlockToFile(output, QStringLiteral("correct horse battery staple"),
                                             preview, &control);
                 }),
                 QStringLiteral("cancelled"));
        // Only the package remains, with no output or temporary file.
        QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("package.qvnproof")});
    }

    void aFullDiskLeavesNoFile() {
        QTemporaryDir dir;
        const SealedV2 sealed = test::sealV2(test::generatedMedia(20000, 1000), smallChunks());
        const ProofPackagePreview preview = previewOf(dir, sealed.bytes, true);
        const QString output = dir.filePath(QStringLiteral("verified.bin"));
        // While full is in scope files are limited to 8192 bytes; the output here outgrows that,
        // and the expected outcome is "file system".
        const test::FileSizeLimit full(8192);
        QCOMPARE(test::unlockOutcome([&] {
                     m_restorer.unlockToFile(output, QStringLiteral("correct horse battery staple"),
                                             preview);
                 }),
                 QStringLiteral("file system"));
        QCOMPARE(entriesOf(dir), QStringList{QStringLiteral("package.qvnproof")});
    }

    // The golden version-2 packages unlock, from their files, to the recorded
    // outcome and save name.
    void golden_data() {
        // Builds rows from the v2- entries. Unlike v1, an unlock-screen entry maps to "password"
        // only when its error is the password text, and otherwise to "format: " followed by that
        // error.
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
            if (!file.startsWith(u"v2-"))
                continue;
            const QString error = entry.value(u"error").toString();
            const QJsonObject fileLine = entry.value(u"checks").toArray().at(0).toObject();
            QString outcome = QStringLiteral("success");
            if (entry.value(u"screen").toString() == u"unlock")
                outcome = error == PasswordError::text() ? QStringLiteral("password")
                                                         : QStringLiteral("format: ") + error;
            else if (fileLine.value(u"status").toString() == u"failed" &&
                     error == IntegrityError::text())
                outcome = QStringLiteral("integrity");
            QTest::newRow(qPrintable(file)) << file << entry.value(u"password").toString()
                                            << outcome << entry.value(u"downloadName").toString();
        }
    }
    void golden() {
        QFETCH(QString, file);
        QFETCH(QString, typed);
        QFETCH(QString, outcome);
        QFETCH(QString, downloadName);
        const ProofPackagePreview preview = m_restorer.inspectFile(test::goldenDir() + u'/' + file);
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("verified.bin"));
        std::optional<VerifiedProofMedia> verified;
        QCOMPARE(test::unlockOutcome(
                     [&] { verified = m_restorer.unlockToFile(output, typed, preview); }),
                 outcome);
        if (outcome != u"success") {
            QVERIFY(entriesOf(dir).isEmpty());
            return;
        }
        // Some golden entries record no download name; only non-empty ones are compared.
        if (!downloadName.isEmpty())
            QCOMPARE(verified->downloadName, downloadName);
        QCOMPARE(test::fileModeOf(output), 0600);
        const QByteArray media = test::readFileOrDie(output);
        QCOMPARE(media.size(), preview.length);
        QCOMPARE(test::sha256Hex(media), preview.fingerprint);
        // The same package read from its bytes gives the same media.
        const ProofPackagePreview fromBytes =
            ProofPackageRestorer::inspect(test::readFileOrDie(preview.sourcePath.value()));
        QCOMPARE(m_restorer.unlock(typed, fromBytes).mediaBytes, media);
    }
};

// QTEST_GUILESS_MAIN supplies main(), running this class under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestProofPackageUnlockV2)
#include "tst_proof_package_unlock_v2.moc"
