/*
 * Checks LooseCopyComparison::compare, which hashes a file on disk and compares it with the media
 * SHA-256 named by a package preview and by its signed record. Previews come from freshly sealed
 * version-1 packages, hand-built containers or golden packages. The rows cover equal, changed,
 * longer and empty files, a record that names other bytes, a package with no record, paths that
 * are not regular files, progress reports through UnlockControl, and cancelling between read
 * blocks.
 */
#include "verifier/domain/export/loose_copy_comparison.h"

#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/test_signer.h"
#include "support/unlock_outcome.h"
#include "support/v1_package_sealer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// A package sealing `media` with a signed record over it.
ProofPackagePreview sealedPreview(const QByteArray &media) {
    V1SealOptions options;
    // The record is signed over the same hash and length as the sealed media, so package and
    // record agree; inspect needs only the bytes, not the password.
    options.proof = signedProofRecord(sha256Hex(media), media.size(), options.mime);
    return ProofPackageRestorer::inspect(sealV1(media, options).bytes);
}

QByteArray sampleMedia() {
    QByteArray media;
    // Produces the same 70000 bytes on every call, enough to hold the byte 40000 that one row
    // changes.
    for (int i = 0; i < 70000; ++i)
        media.append(char(i * 7 + (i >> 8)));
    return media;
}

QString outcomeOf(const QString &path, const ProofPackagePreview &preview) {
    try {
        LooseCopyComparison::compare(path, preview);
        return QStringLiteral("compared");
    } catch (const FileSystemError &error) {
        // Returns "file system" only when the error names the path that was passed in; any other
        // path is returned as is, so a mismatch shows up in the comparison.
        return error.path() == path ? QStringLiteral("file system") : error.path();
    }
}

} // namespace

class TestLooseCopyComparison : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void comparesWithTheSealedMedia_data();
    void comparesWithTheSealedMedia();
    void goldenPackageMedia();
    void packageAndRecordThatDisagree();
    void packageWithoutRecord();
    void refusesWhatIsNoRegularFile();
    void reportsProgressUpToTheSize();
    void cancelStopsBetweenBlocks();
};

void TestLooseCopyComparison::comparesWithTheSealedMedia_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<LooseCopyVerdict>("verdict");
    const QByteArray media = sampleMedia();
    QByteArray changed = media;
    // Flips the low bit of one byte and keeps the size, so only the hash can tell the files apart.
    changed[40000] = char(changed[40000] ^ 0x01);
    QTest::newRow("the sealed media") << media << LooseCopyVerdict::sameBytes;
    QTest::newRow("one byte changed") << changed << LooseCopyVerdict::differentBytes;
    QTest::newRow("one byte more") << media + 'x' << LooseCopyVerdict::differentBytes;
    QTest::newRow("empty file") << QByteArray() << LooseCopyVerdict::differentBytes;
}

void TestLooseCopyComparison::comparesWithTheSealedMedia() {
    QFETCH(QByteArray, file);
    QFETCH(LooseCopyVerdict, verdict);
    const QByteArray media = sampleMedia();
    const QString path = writeFile(m_dir, QStringLiteral("copy.jpg"), file);
    const LooseCopyComparison result = LooseCopyComparison::compare(path, sealedPreview(media));
    QCOMPARE(result.verdict, verdict);
    // The file fields describe the file, while both media hashes come from sealedPreview, so they
    // equal the sample's hash on every row.
    QCOMPARE(result.filePath, path);
    QCOMPARE(result.fileSha256, sha256Hex(file));
    QCOMPARE(result.fileSize, file.size());
    QCOMPARE(result.packageSha256, sha256Hex(media));
    QCOMPARE(result.recordSha256, sha256Hex(media));
    QCOMPARE(result.matchesPackage, verdict == LooseCopyVerdict::sameBytes);
    QCOMPARE(result.matchesRecord, verdict == LooseCopyVerdict::sameBytes);
}

// The media unlocked from a golden package is its sealed media; an empty file
// is the sealed media of the package that seals nothing.
void TestLooseCopyComparison::goldenPackageMedia() {
    const ProofPackageRestorer restorer = defaultRestorer();
    const ProofPackagePreview image =
        restorer.inspectFile(goldenDir() + QStringLiteral("/v1-image-match.qvnproof"));
    const QString mediaPath = m_dir.filePath(QStringLiteral("harbour.jpg"));
    // Unlocks the golden image to disk, then compares that file with the same preview it came
    // from.
    restorer.unlockToFile(mediaPath, QStringLiteral("correct horse battery staple"), image);
    QCOMPARE(LooseCopyComparison::compare(mediaPath, image).verdict, LooseCopyVerdict::sameBytes);

    const ProofPackagePreview empty =
        restorer.inspectFile(goldenDir() + QStringLiteral("/v2-empty-media.qvnproof"));
    const QString emptyPath = writeFile(m_dir, QStringLiteral("empty.bin"), QByteArray());
    QCOMPARE(LooseCopyComparison::compare(emptyPath, empty).verdict, LooseCopyVerdict::sameBytes);
    // The unlocked image is not empty, so it differs from the media of the package that seals
    // nothing.
    QCOMPARE(LooseCopyComparison::compare(mediaPath, empty).verdict,
             LooseCopyVerdict::differentBytes);
}

void TestLooseCopyComparison::packageAndRecordThatDisagree() {
    const QByteArray media = sampleMedia();
    // The container names the media; its record names other bytes, in upper case with "0x".
    const QString other = sha256Hex("other bytes");
    const QJsonObject record = sampleProofRecord(
        SampleManifest().withSha256(QStringLiteral("0x") + other.toUpper()).json());
    const ProofPackagePreview preview = ProofPackageRestorer::inspect(containerBytes(
        1, SampleMeta().withSha256(sha256Hex(media).toUpper()).withProof(record).json()));
    const QString path = writeFile(m_dir, QStringLiteral("copy.jpg"), media);
    const LooseCopyComparison result = LooseCopyComparison::compare(path, preview);
    // The file matches the container but not the record, and that yields recordDisagrees rather
    // than differentBytes.
    QCOMPARE(result.verdict, LooseCopyVerdict::recordDisagrees);
    QVERIFY(result.matchesPackage);
    QVERIFY(!result.matchesRecord);
    QCOMPARE(result.packageSha256, sha256Hex(media));
    // Both hashes come back as lower-case hex without the prefix.
    QCOMPARE(result.recordSha256, other);
}

void TestLooseCopyComparison::packageWithoutRecord() {
    const QByteArray media = sampleMedia();
    const ProofPackagePreview preview = ProofPackageRestorer::inspect(
        containerBytes(1, SampleMeta().withSha256(sha256Hex(media)).json()));
    const QString path = writeFile(m_dir, QStringLiteral("copy.jpg"), media);
    const LooseCopyComparison result = LooseCopyComparison::compare(path, preview);
    // With no record, the verdict follows the package alone, yet matchesRecord stays false.
    QCOMPARE(result.verdict, LooseCopyVerdict::sameBytes);
    QCOMPARE(result.recordSha256, std::nullopt);
    QVERIFY(!result.matchesRecord);
}

// A FIFO nobody writes to would block a plain open: refused at once instead.
void TestLooseCopyComparison::refusesWhatIsNoRegularFile() {
    const ProofPackagePreview preview = sealedPreview(sampleMedia());
    const QString fifo = m_dir.filePath(QStringLiteral("pipe"));
    // mkfifo returns 0 on success; mode 0600 lets only the owner read and write the pipe.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(outcomeOf(fifo, preview), QStringLiteral("file system"));
    // Five seconds bounds the refusal; an open that blocked on the pipe would never return.
    QVERIFY(clock.elapsed() < 5000);
    // A directory, a missing file and the /dev/zero device each raise a FileSystemError naming the
    // path passed in.
    QCOMPARE(outcomeOf(m_dir.path(), preview), QStringLiteral("file system"));
    QCOMPARE(outcomeOf(m_dir.filePath(QStringLiteral("missing")), preview),
             QStringLiteral("file system"));
    QCOMPARE(outcomeOf(QStringLiteral("/dev/zero"), preview), QStringLiteral("file system"));
}

void TestLooseCopyComparison::reportsProgressUpToTheSize() {
    // 2 MiB plus 5 bytes leaves a short last block; the reports must start at (0, size), end at
    // (size, size), and number at least three.
    const QByteArray file(2 * 1024 * 1024 + 5, 'q');
    const QString path = writeFile(m_dir, QStringLiteral("large.bin"), file);
    QList<QPair<qint64, qint64>> reports;
    const UnlockControl control([&reports](qint64 done, qint64 total) {
        reports.append({done, total});
    });
    LooseCopyComparison::compare(path, sealedPreview(sampleMedia()), &control);
    QVERIFY(reports.size() >= 3);
    QCOMPARE(reports.first(), qMakePair(qint64(0), file.size()));
    QCOMPARE(reports.last(), qMakePair(file.size(), file.size()));
    for (qsizetype i = 1; i < reports.size(); ++i)
        QVERIFY(reports.at(i).first >= reports.at(i - 1).first);
}

void TestLooseCopyComparison::cancelStopsBetweenBlocks() {
    const QString path =
        writeFile(m_dir, QStringLiteral("large.bin"), QByteArray(3 * 1024 * 1024, 'q'));
    qint64 lastDone = 0;
    // The callback cannot name control while it is being built, so it reaches it through self, set
    // just after; it cancels on the first report with done above 0.
    UnlockControl *self = nullptr;
    UnlockControl control([&](qint64 done, qint64) {
        lastDone = done;
        if (done > 0)
            self->cancel();
    });
    self = &control;
    try {
        LooseCopyComparison::compare(path, sealedPreview(sampleMedia()), &control);
        QFAIL("the comparison ran to its end");
    } catch (const CancelledError &error) {
        // A cancel ends in CancelledError of kind cancelled, with the comparison's own message.
        QCOMPARE(error.kind(), PackageError::Kind::cancelled);
        QCOMPARE(error.message(), QStringLiteral("The comparison was cancelled."));
    }
    // The cancel seen after the first 1 MiB block stops the work before the next block, so the
    // last done reported is 1048576 of the 3 MiB file.
    QCOMPARE(lastDone, 1024 * 1024);
}

QTEST_GUILESS_MAIN(TestLooseCopyComparison)
#include "tst_loose_copy_comparison.moc"
