// Version-2 unlocks that succeed, from bytes or from a file, into memory or into a file.

#include "proof_v2_codec_fixture.h"

#include "support/test_paths.h"
#include "verifier/base/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

// Unlock tests built on the fixture's temporary directory m_dir, with the unlockFrom helper
// switching between an in-memory source (false) and a file source (true).
class TestProofV2CodecUnlock : public ProofV2CodecTestCase {
    Q_OBJECT

private slots:
    // Every output-file test writes under m_dir, so stop at once if it could not be created.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // --- success ------------------------------------------------------------

    void sourcesGiveIdenticalResults() {
        V2SealOptions options;
        options.plainChunkBytes = 1000;
        options.sealedMetadata =
            R"({"title":"Harbour","description":"At dawn","download_name":"harbour.mov",)"
            R"("gps_latitude":" 48.858370 ","gps_longitude":"2.294481"})";
        // 4500 bytes in chunks of 1000 gives four full chunks and a short 500-byte last one, so
        // both sources cross chunk boundaries.
        const SealedV2 sealed = sealV2(media(4500), options);
        const ProofV2Unlock fromBytes = unlockFrom(false, sealed.key, sealed.bytes);
        const ProofV2Unlock fromFile = unlockFrom(true, sealed.key, sealed.bytes);
        for (const ProofV2Unlock &result : {fromBytes, fromFile}) {
            QCOMPARE(result.title, QStringLiteral("Harbour"));
            QCOMPARE(result.description, QStringLiteral("At dawn"));
            QCOMPARE(result.downloadName, QStringLiteral("harbour.mov"));
            QCOMPARE(result.mediaBytes, std::optional<QByteArray>(sealed.media));
            // The latitude comes back trimmed of the spaces sealed around it.
            QCOMPARE(result.gpsLatitude, std::optional<QString>(QStringLiteral("48.858370")));
            QCOMPARE(result.gpsLongitude, std::optional<QString>(QStringLiteral("2.294481")));
        }
    }

    void emptyMediaHasTheMetadataChunkOnly_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("bytes") << false;
        QTest::newRow("file") << true;
    }
    void emptyMediaHasTheMetadataChunkOnly() {
        QFETCH(bool, fromFile);
        V2SealOptions options;
        // Empty metadata makes every field fall back to its default.
        options.sealedMetadata = "{}";
        const SealedV2 sealed = sealV2({}, options);
        // Header, plain metadata and a single frame of 32 + 2 bytes, the 2 being the sealed "{}".
        // No media chunk is written at all.
        QCOMPARE(sealed.bytes.size(), 14 + sealed.metaBytes.size() + 32 + 2);
        // The plain metadata still records a media digest when there is no media.
        QVERIFY(sealed.metaBytes.contains(
            "\"sha256\":\"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\""));
        const ProofV2Unlock result = unlockFrom(fromFile, sealed.key, sealed.bytes);
        // The result holds an empty array, not nullopt, because no output path was given.
        QCOMPARE(result.mediaBytes, std::optional<QByteArray>(QByteArray()));
        QCOMPARE(result.title, QString());
        QCOMPARE(result.description, QString());
        QCOMPARE(result.downloadName, QStringLiteral("quorvanecam_media.bin"));
        QVERIFY(!result.gpsLatitude && !result.gpsLongitude);
    }

    void sealedMetadataChunkUpToTheLimit() {
        V2SealOptions options;
        options.sealedMetadata = sealedMetadataOfSize(65536);
        const SealedV2 sealed = sealV2(media(10), options);
        // The title takes all but 12 of the 65536 sealed bytes, so a metadata chunk exactly at the
        // limit is read whole.
        QCOMPARE(unlockFrom(false, sealed.key, sealed.bytes).title.size(), 65536 - 12);
    }

    void largestFrameIsAccepted() {
        // 1 MiB of media is one chunk of the largest size, the biggest frame the reader must
        // accept.
        const SealedV2 sealed = sealV2(media(1048576));
        QCOMPARE(unlockFrom(true, sealed.key, sealed.bytes).mediaBytes,
                 std::optional<QByteArray>(sealed.media));
    }

    void progressIsReportedAfterEachChunk() {
        V2SealOptions options;
        options.plainChunkBytes = 100;
        // 250 bytes in 100-byte chunks gives chunks of 100, 100 and 50.
        const SealedV2 sealed = sealV2(media(250), options);
        QList<QPair<qint64, qint64>> reports;
        // Each report carries the bytes done so far and the total media length.
        UnlockControl control([&reports](qint64 done, qint64 total) {
            reports.append({done, total});
        });
        unlockFrom(true, sealed.key, sealed.bytes, std::nullopt, &control);
        // One report comes before any media chunk, then one after each chunk, ending at the total.
        const QList<QPair<qint64, qint64>> expected{{0, 250}, {100, 250}, {200, 250}, {250, 250}};
        QCOMPARE(reports, expected);
    }

    // --- output file --------------------------------------------------------

    void unlockToFileWritesAPrivateFile_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("bytes") << false;
        QTest::newRow("file") << true;
    }
    void unlockToFileWritesAPrivateFile() {
        QFETCH(bool, fromFile);
        V2SealOptions options;
        options.plainChunkBytes = 1000;
        // 2500 bytes in chunks of 1000 gives three media chunks.
        const SealedV2 sealed = sealV2(media(2500), options);
        const QString output = outputPath();
        // The test creates the output's parent directory before unlocking.
        QVERIFY(QDir().mkpath(QFileInfo(output).path()));
        const ProofV2Unlock result = unlockFrom(fromFile, sealed.key, sealed.bytes, output);
        // With an output path the media goes only to the file, so mediaBytes is left empty.
        QVERIFY(!result.mediaBytes);
        // No sealed metadata was set, so this name comes from the fixture's default metadata.
        QCOMPARE(result.downloadName, QStringLiteral("clip.mp4"));
        QCOMPARE(readFileOrDie(output), sealed.media);
        // Masking with 0x7777 keeps the permission bits, which must be read and write for the
        // owner alone.
        QCOMPARE(QFileInfo(output).permissions() & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser);
        // Only the final file may remain, with no hidden or temporary file beside it.
        QCOMPARE(QDir(QFileInfo(output).path())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("verified.bin")});
    }

    // An existing file at the output path is replaced when the unlock succeeds and
    // left exactly as it was when it fails; nothing partial remains beside it.
    void existingOutputFile_data() {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("success replaces it") << false;
        QTest::newRow("failure leaves it") << true;
    }
    void existingOutputFile() {
        QFETCH(bool, damaged);
        V2SealOptions options;
        options.plainChunkBytes = 1000;
        if (damaged)
            options.flipCiphertextByteInChunk = 3;
        const SealedV2 sealed = sealV2(media(3500), options);
        const QString output = outputPath();
        QVERIFY(QDir().mkpath(QFileInfo(output).path()));
        // Puts old contents at the very path the unlock will write, under m_dir.
        writeFile(m_dir, QFileInfo(output).dir().dirName() + QStringLiteral("/verified.bin"),
                  "old contents");
        try {
            unlockFrom(true, sealed.key, sealed.bytes, output);
            // Reaching this point with damaged input fails the test.
            QVERIFY(!damaged);
            QCOMPARE(readFileOrDie(output), sealed.media);
        } catch (const IntegrityError &) {
            QVERIFY(damaged);
            QCOMPARE(readFileOrDie(output), QByteArray("old contents"));
        }
        QCOMPARE(QDir(QFileInfo(output).path())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("verified.bin")});
    }

    void cancellationLeavesNoFile() {
        V2SealOptions options;
        options.plainChunkBytes = 1000;
        const SealedV2 sealed = sealV2(media(5000), options);
        const QString output = outputPath();
        QVERIFY(QDir().mkpath(QFileInfo(output).path()));
        UnlockControl *self = nullptr;
        // The callback needs the control it belongs to, so it captures a pointer that is set once
        // the control exists.
        UnlockControl control([&self](qint64 done, qint64) {
            // With 1000-byte chunks over 5000 bytes, this cancels after two media chunks, part way
            // through.
            if (done >= 2000)
                self->cancel();
        });
        self = &control;
        QVERIFY_THROWS_EXCEPTION(CancelledError,
                                 unlockFrom(true, sealed.key, sealed.bytes, output, &control));
        // The directory must be left empty: neither the output nor any partial or temporary file
        // remains.
        QVERIFY(QDir(QFileInfo(output).path())
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
};

QTEST_GUILESS_MAIN(TestProofV2CodecUnlock)
#include "tst_proof_v2_codec_unlock.moc"
