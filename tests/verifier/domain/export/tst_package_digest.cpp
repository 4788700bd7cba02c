// The package's own digest, taken while an unlock reads the package: given
// exactly when the unlock read every byte of it, whatever the verdict.

#include "verifier/base/unlock_control.h"
#include "verifier/domain/export/proof_package_restorer.h"

#include "support/package_writer.h"
#include "support/unlock_outcome.h"
#include "support/v1_package_sealer.h"
#include "support/v2_package_sealer.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Media length for the v2 rows: 1 MiB (1048576 bytes) plus 100 bytes.
constexpr qint64 twoChunks = 1048576 + 100;

// Maps a row's kind to sealed bytes. Both v1 kinds seal "a picture", the second with replacement
// media. Any other kind seals generated v2 media, adding a flipped ciphertext byte or trailing
// bytes when its name asks for them.
QByteArray packageBytes(const QByteArray &kind) {
    if (kind == "v1") {
        return sealV1("a picture").bytes;
    }
    if (kind == "v1 media changed") {
        V1SealOptions options;
        options.replacementMedia = QByteArrayLiteral("another picture");
        return sealV1("a picture", options).bytes;
    }
    V2SealOptions options;
    if (kind == "v2 damaged last chunk")
        options.flipCiphertextByteInChunk = 2;
    if (kind == "v2 trailing bytes")
        options.trailingBytes = QByteArrayLiteral("extra");
    return sealV2(generatedMedia(twoChunks, options.plainChunkBytes), options).bytes;
}

// Unlocks with `password`, asking for the digest; what the control got.
std::optional<PackageDigest> digestAfterUnlock(const ProofPackagePreview &preview,
                                               const QString &password) {
    // Without askForPackageDigest no digest is given, as onlyWhenAskedFor checks.
    UnlockControl control;
    control.askForPackageDigest();
    // unlockOutcome turns a failed unlock into an outcome, so the digest can be read whatever the
    // verdict.
    unlockOutcome([&] {
        defaultRestorer().unlockVerified(&MediaSink::discarding, QString(), password, preview,
                                         &control);
    });
    return control.packageDigest();
}

} // namespace

class TestPackageDigest : public QObject {
    Q_OBJECT
private slots:
    void givenWhenTheWholePackageWasRead_data();
    void givenWhenTheWholePackageWasRead();
    void fromBytesAsFromTheFile();
    void onlyWhenAskedFor();
};

void TestPackageDigest::givenWhenTheWholePackageWasRead_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("digested");
    const QString right = V2SealOptions().password;
    const QString wrong = QStringLiteral("wrong");
    // The digested column says whether the unlock read every byte, not whether it succeeded.
    QTest::newRow("v1 match") << QByteArray("v1") << right << "success" << true;
    // One tag over the whole body: the wrong key is found at its end.
    QTest::newRow("v1 wrong password") << QByteArray("v1") << wrong << "password" << true;
    QTest::newRow("v1 media changed")
        << QByteArray("v1 media changed") << right << "integrity" << true;
    QTest::newRow("v2 match") << QByteArray("v2") << right << "success" << true;
    // Chunk 0 does not open: nothing after it is read.
    QTest::newRow("v2 wrong password") << QByteArray("v2") << wrong << "password" << false;
    QTest::newRow("v2 damaged last chunk")
        << QByteArray("v2 damaged last chunk") << right << "integrity" << true;
    // A package with trailing bytes fails on format and gets no digest, even with the right
    // password.
    QTest::newRow("v2 trailing bytes")
        << QByteArray("v2 trailing bytes") << right << "format" << false;
}

void TestPackageDigest::givenWhenTheWholePackageWasRead() {
    QFETCH(QByteArray, kind);
    QFETCH(QString, password);
    QFETCH(QString, outcome);
    QFETCH(bool, digested);
    QTemporaryDir dir;
    const QByteArray bytes = packageBytes(kind);
    const QString path = writeFile(dir, QStringLiteral("package.qvnproof"), bytes);
    const ProofPackagePreview preview = defaultRestorer().inspectFile(path);
    UnlockControl control;
    control.askForPackageDigest();
    const QString ended = unlockOutcome([&] {
        defaultRestorer().unlockVerified(&MediaSink::discarding, QString(), password, preview,
                                         &control);
    });
    // Only the outcome's kind before the first colon is compared, so the message after it is not
    // pinned down.
    QCOMPARE(ended.section(QLatin1Char(':'), 0, 0), outcome);
    const std::optional<PackageDigest> digest = control.packageDigest();
    QCOMPARE(digest.has_value(), digested);
    if (digest) {
        // A given digest must match the hash and size of all the sealed bytes as written, header
        // included.
        QCOMPARE(digest->sha256, sha256Hex(bytes));
        QCOMPARE(digest->size, bytes.size());
    }
}

// A preview made from the bytes themselves digests those bytes.
void TestPackageDigest::fromBytesAsFromTheFile() {
    const QByteArray bytes = packageBytes("v2");
    const std::optional<PackageDigest> digest =
        digestAfterUnlock(ProofPackageRestorer::inspect(bytes), V2SealOptions().password);
    QVERIFY(digest);
    QCOMPARE(digest->sha256, sha256Hex(bytes));
}

void TestPackageDigest::onlyWhenAskedFor() {
    const ProofPackagePreview preview = ProofPackageRestorer::inspect(packageBytes("v1"));
    UnlockControl control;
    // This call is not wrapped in unlockOutcome, so the v1 unlock with the right password must
    // finish without throwing; even so, no digest was asked for.
    defaultRestorer().unlockVerified(&MediaSink::discarding, QString(), V1SealOptions().password,
                                     preview, &control);
    QVERIFY(!control.packageDigest());
}

QTEST_GUILESS_MAIN(TestPackageDigest)
#include "tst_package_digest.moc"
