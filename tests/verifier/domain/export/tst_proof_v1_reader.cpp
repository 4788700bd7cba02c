// The version-1 unlock to a file as a stream: media larger than one chunk,
// metadata across chunk boundaries or too long to stream, progress,
// cancellation, and failures that must keep the order of the unlock in memory.

#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/unlock_outcome.h"
#include "support/v1_package_sealer.h"
#include "verifier/base/errors.h"
#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/domain/export/proof_package_restorer.h"
#include "verifier/domain/export/proof_v1_reader.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>

using namespace qvn;
using test::SealedV1;
using test::V1SealOptions;

namespace {

// Unlocks with this password succeed and unlocks with "wrong" fail as password errors, so it
// matches the default seal.
const QString password = QStringLiteral("correct horse battery staple");

// Hidden files are listed too, so a leftover dot-named temporary output makes onlyPackageLeft
// false.
QStringList entriesOf(const QTemporaryDir &dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Media whose every byte depends on its position, so misplaced bytes show.
QByteArray mediaOf(qint64 size) {
    QByteArray media(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        media[i] = char((i * 131 + i / 977) & 0xff);
    return media;
}

// A package on disk and its preview, from the file or from its bytes.
struct Unlockable {
    // Declared before sealed and preview, so the directory exists when the preview initializer
    // writes into it, because members are initialized in declaration order.
    QTemporaryDir dir;
    SealedV1 sealed;
    ProofPackagePreview preview;

    Unlockable(const QByteArray &media, bool fromFile, const V1SealOptions &options = {})
        : sealed(test::sealV1(media, options)), preview([&] {
              const QString path = test::writeFile(dir, QStringLiteral("p.qvnproof"), sealed.bytes);
              return fromFile ? test::defaultRestorer().inspectFile(path)
                              : ProofPackageRestorer::inspect(sealed.bytes);
          }()) {}
    QString output() const { return dir.filePath(QStringLiteral("verified.bin")); }
    bool onlyPackageLeft() const {
        // True only when the unlock left neither output nor a temporary file beside the package.
        return entriesOf(dir) == QStringList{QStringLiteral("p.qvnproof")};
    }
};

// Counts the bodies it opens; opens them as the default handler does.
class CountingHandler final : public ArchiveEncryptionHandler {
public:
    // Delegates to the default handler, so results are unchanged; the count shows how many bodies
    // the restorer passed in.
    QByteArray decrypt(QByteArrayView sealedBody, QByteArrayView key) const override {
        ++calls;
        return DefaultArchiveEncryptionHandler().decrypt(sealedBody, key);
    }
    // Mutable because decrypt is const, and atomic so that increments stay correct if decrypt is
    // called from several threads.
    mutable std::atomic<int> calls{0};
};

} // namespace

class TestProofV1Reader : public QObject {
    Q_OBJECT

private slots:
    void mediaAcrossChunks_data();
    void mediaAcrossChunks();
    void metadataAcrossChunks();
    void longMetadata();
    void damagedLastChunkIsPasswordFailure();
    void cutShortIsTruncated_data();
    void cutShortIsTruncated();
    void progressCountsMedia();
    void cancelledMidway();
    void fileFailuresComeAfterChecks();
    void otherHandlersOpenWholeBodies();
};

void TestProofV1Reader::mediaAcrossChunks_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("fromFile");
    const qint64 chunk = ProofV1Reader::chunkBytes;
    // This is the envelope size around empty media. Subtracting it from chunkBytes gives the media
    // size whose plaintext exactly fills one chunk, and one byte more spills into a second chunk.
    const qint64 envelopeHead = test::sealV1(QByteArray()).envelope.size(); // length and metadata
    for (const bool fromFile : {true, false}) {
        const char *source = fromFile ? "file" : "bytes";
        QTest::addRow("one byte, %s", source) << qint64(1) << fromFile;
        QTest::addRow("plaintext exactly one chunk, %s", source)
            << chunk - envelopeHead << fromFile;
        QTest::addRow("plaintext one chunk and a byte, %s", source)
            << chunk - envelopeHead + 1 << fromFile;
        // Three full chunks plus a half of media, with the envelope head added on top.
        QTest::addRow("three and a half chunks, %s", source) << chunk * 7 / 2 << fromFile;
    }
}

void TestProofV1Reader::mediaAcrossChunks() {
    QFETCH(qint64, size);
    QFETCH(bool, fromFile);
    const QByteArray media = mediaOf(size);
    Unlockable package(media, fromFile);
    const VerifiedProofMedia verified =
        test::defaultRestorer().unlockToFile(package.output(), password, package.preview);
    QCOMPARE(verified.title, QStringLiteral("Harbour at dawn"));
    QCOMPARE(verified.downloadName, QStringLiteral("harbour_at_dawn.jpg"));
    QCOMPARE(test::readFileOrDie(package.output()), media);
    // The verified output is expected to be readable and writable by its owner only.
    QCOMPARE(test::fileModeOf(package.output()), 0600);
}

void TestProofV1Reader::metadataAcrossChunks() {
    V1SealOptions options;
    // One and a half chunks of description makes the metadata itself cross a chunk boundary, since
    // the metadata precedes the media in the envelope.
    options.description = QString(ProofV1Reader::chunkBytes * 3 / 2, u'd');
    options.gpsLatitude = QStringLiteral("48.858370");
    options.gpsLongitude = QStringLiteral("2.294481");
    const QByteArray media = mediaOf(ProofV1Reader::chunkBytes);
    Unlockable package(media, true, options);
    const VerifiedProofMedia verified =
        test::defaultRestorer().unlockToFile(package.output(), password, package.preview);
    QCOMPARE(verified.description, options.description);
    QCOMPARE(verified.gpsLatitude, std::optional<QString>(QStringLiteral("48.858370")));
    QCOMPARE(test::readFileOrDie(package.output()), media);
}

void TestProofV1Reader::longMetadata() {
    V1SealOptions options;
    // Nine chunks of description must still give a plain password failure for a wrong password,
    // leaving nothing behind. The right password must still return the whole description and the
    // media.
    options.description = QString(ProofV1Reader::chunkBytes * 9, u'd');
    const QByteArray media = mediaOf(5000);
    Unlockable package(media, true, options);
    QCOMPARE(test::unlockOutcome([&] {
                 test::defaultRestorer().unlockToFile(package.output(), QStringLiteral("wrong"),
                                                      package.preview);
             }),
             QStringLiteral("password"));
    QVERIFY(package.onlyPackageLeft());
    const VerifiedProofMedia verified =
        test::defaultRestorer().unlockToFile(package.output(), password, package.preview);
    QCOMPARE(verified.description.size(), options.description.size());
    QCOMPARE(test::readFileOrDie(package.output()), media);
}

void TestProofV1Reader::damagedLastChunkIsPasswordFailure() {
    // The envelope and most media decrypt fine; only the tag tells.
    const QByteArray media = mediaOf(ProofV1Reader::chunkBytes * 2);
    V1SealOptions options;
    // Same media gives the same body size, so this index is the last body byte. The flip lands in
    // the final chunk after earlier chunks would already decrypt.
    options.flipBodyByte = test::sealV1(media).body.size() - 1;
    Unlockable package(media, true, options);
    QCOMPARE(test::unlockOutcome([&] {
                 test::defaultRestorer().unlockToFile(package.output(), password, package.preview);
             }),
             QStringLiteral("password"));
    // Even after most media was decrypted, no partial output may remain.
    QVERIFY(package.onlyPackageLeft());
}

void TestProofV1Reader::cutShortIsTruncated_data() {
    QTest::addColumn<qsizetype>("missing"); // bytes cut from the end of the package
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome");
    const QString truncated = QStringLiteral("format: Proof package is truncated.");
    // Half of the 5000 media bytes is cut. Truncation is expected with either password, so the
    // length check must come before the key check.
    QTest::newRow("half the media") << qsizetype(2500) << password << truncated;
    QTest::newRow("half the media, wrong password") << qsizetype(2500) << u"wrong"_qs << truncated;
    QTest::newRow("all of the body")
        << qsizetype(test::sealV1(mediaOf(5000)).body.size()) << password << truncated;
    QTest::newRow("whole, wrong password") << qsizetype(0) << u"wrong"_qs << u"password"_qs;
    // Shorter than sealed, but no shorter than the smallest envelope around
    // the media could be: damage and a cut cannot be told apart.
    QTest::newRow("last byte") << qsizetype(1) << password << u"password"_qs;
}

// A body too short for the recorded media is reported as cut short, not as
// a wrong password.
void TestProofV1Reader::cutShortIsTruncated() {
    QFETCH(qsizetype, missing);
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    QTemporaryDir dir;
    const QByteArray bytes = test::sealV1(mediaOf(5000)).bytes;
    const QString path = test::writeFile(dir, QStringLiteral("p.qvnproof"), bytes.chopped(missing));
    const ProofPackageRestorer restorer = test::defaultRestorer();
    const ProofPackagePreview preview = restorer.inspectFile(path);
    QCOMPARE(test::unlockOutcome(
                 [&] { restorer.unlockToFile(dir.filePath(u"out.bin"_qs), typed, preview); }),
             outcome);
    // The in-memory unlock must classify the cut the same way as the unlock to a file.
    QCOMPARE(test::unlockOutcome([&] { restorer.unlock(typed, preview); }), outcome);
}

void TestProofV1Reader::progressCountsMedia() {
    const QByteArray media = mediaOf(ProofV1Reader::chunkBytes * 5 / 2);
    Unlockable package(media, true);
    QList<QPair<qint64, qint64>> reports;
    const UnlockControl control([&](qint64 done, qint64 total) { reports.append({done, total}); });
    test::defaultRestorer().unlockToFile(package.output(), password, package.preview, &control);
    // Two and a half chunks of media gives three reports, one per chunk, and the last equals
    // (media size, media size). Progress therefore counts media bytes only.
    QCOMPARE(reports.size(), 3);
    QCOMPARE(reports.last(), (QPair<qint64, qint64>(media.size(), media.size())));
    // Each report's done count must be strictly larger than the previous one.
    for (qsizetype i = 1; i < reports.size(); ++i)
        QVERIFY(reports[i].first > reports[i - 1].first);
}

void TestProofV1Reader::cancelledMidway() {
    Unlockable package(mediaOf(ProofV1Reader::chunkBytes * 3), true);
    // The callback reaches the control through self, which is set after construction, so the first
    // progress report cancels the unlock that is running.
    UnlockControl *self = nullptr;
    UnlockControl control([&](qint64, qint64) { self->cancel(); });
    self = &control;
    QCOMPARE(test::unlockOutcome([&] {
                 test::defaultRestorer().unlockToFile(package.output(), password, package.preview,
                                                      &control);
             }),
             QStringLiteral("cancelled"));
    // A cancelled unlock must remove whatever it had written.
    QVERIFY(package.onlyPackageLeft());
}

void TestProofV1Reader::fileFailuresComeAfterChecks() {
    // The output directory is missing: the unlock still reports what the
    // package is wrong about first, as when the media is written at the end.
    V1SealOptions replaced;
    replaced.replacementMedia = mediaOf(10);
    Unlockable valid(mediaOf(3000), true);
    Unlockable changed(mediaOf(3000), true, replaced);
    // The parent directory does not exist, so writing the output can only fail.
    const QString nowhere = valid.dir.filePath(QStringLiteral("missing/verified.bin"));
    const ProofPackageRestorer restorer = test::defaultRestorer();
    // A wrong password is reported before the unwritable path is noticed.
    QCOMPARE(test::unlockOutcome(
                 [&] { restorer.unlockToFile(nowhere, QStringLiteral("wrong"), valid.preview); }),
             QStringLiteral("password"));
    // Replaced media decrypts with the right password but fails the integrity check, and this is
    // still reported ahead of the file system failure.
    QCOMPARE(
        test::unlockOutcome([&] { restorer.unlockToFile(nowhere, password, changed.preview); }),
        QStringLiteral("integrity"));
    // Only a fully valid unlock gets as far as the missing directory.
    QCOMPARE(test::unlockOutcome([&] { restorer.unlockToFile(nowhere, password, valid.preview); }),
             QStringLiteral("file system"));
}

void TestProofV1Reader::otherHandlersOpenWholeBodies() {
    const QByteArray media = mediaOf(2000);
    Unlockable package(media, true);
    const auto handler = std::make_shared<CountingHandler>();
    // A custom handler is expected to get exactly one decrypt call for the body, and the output
    // must still match the media.
    ProofPackageRestorer(handler).unlockToFile(package.output(), password, package.preview);
    QCOMPARE(handler->calls.load(), 1);
    QCOMPARE(test::readFileOrDie(package.output()), media);
}

QTEST_GUILESS_MAIN(TestProofV1Reader)
#include "tst_proof_v1_reader.moc"
