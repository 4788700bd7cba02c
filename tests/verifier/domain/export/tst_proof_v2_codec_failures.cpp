// Version-2 packages that do not unlock: each ends in its documented failure and leaves
// nothing in the output folder.

#include "proof_v2_codec_fixture.h"

#include "verifier/base/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <QtTest>

#include <functional>

using namespace qvn;
using namespace qvn::test;

namespace {

// Overwrites the first four bytes of a frame with a big-endian length. The rows treat the first 32
// bytes of a frame as its header, so the length they pass is f.size() - 32.
void setFrameLength(QByteArray &frame, quint32 length) {
    qToBigEndian(length, frame.data());
}

// One expected failure: whether to unlock with the wrong key, the sealed package, the error kind
// and the exact message.
struct FailureRow {
    const char *name;
    bool wrongKey;
    QByteArray package;
    PackageError::Kind failure;
    QString message;
};
using Seal = std::function<QByteArray(const std::function<void(V2SealOptions &)> &)>;

// A package of 3,500 bytes in chunks of 1,000, changed by `change`.
Seal smallSealer() {
    // At 1000 bytes per chunk, the 3500 media bytes take four chunks: 1000, 1000, 1000 and 500.
    // The rows treat frame 0 as the metadata chunk, so media frames are 1 to 4 and frame 4 is the
    // short last one.
    return [](const std::function<void(V2SealOptions &)> &change) {
        V2SealOptions options;
        options.plainChunkBytes = 1000;
        change(options);
        return sealV2(media(3500), options).bytes;
    };
}

// Wrong keys, damaged chunks, meta and sealed metadata.
QList<FailureRow> contentFailures() {
    const Seal seal = smallSealer();
    const auto format = PackageError::Kind::format;
    const auto integrity = PackageError::Kind::integrity;
    const auto wrongPassword = PackageError::Kind::password;
    const QString password = PasswordError::text();
    const QString notRecorded = IntegrityError::text();
    const QString nonce = QStringLiteral("Chunk nonce does not match the v2 counter.");
    // Damage in frame 0 is expected to look like a wrong password, while damage in media chunk 2
    // or a zeroed fingerprint is an integrity failure. Non-canonical meta and an oversized
    // metadata chunk are format errors even with the wrong key, so those checks are expected
    // before decryption. A metadata limit of 65536 is implied by 65537 failing.
    return {
        {"wrong key", true, seal([](auto &) {}), wrongPassword, password},
        {"damaged metadata chunk", false, seal([](auto &o) { o.flipCiphertextByteInChunk = 0; }),
         wrongPassword, password},
        {"damaged media chunk 2", false, seal([](auto &o) { o.flipCiphertextByteInChunk = 2; }),
         integrity, notRecorded},
        {"swapped frames", false, seal([](auto &o) {
             // With the right key, swapping media frames 2 and 3 breaks the nonce counter check.
             o.swapFrames = {{2, 3}};
         }),
         format, nonce},
        {"swapped frames, wrong key", true, seal([](auto &o) {
             // With the wrong key, the same swap is expected to surface as a wrong password
             // instead of a nonce error.
             o.swapFrames = {{2, 3}};
         }),
         wrongPassword, password},
        {"meta not canonical", false, seal([](auto &o) { o.nonCanonicalMeta = true; }), format,
         QStringLiteral("Proof package meta is not canonical.")},
        {"meta not canonical, wrong key", true, seal([](auto &o) { o.nonCanonicalMeta = true; }),
         format, QStringLiteral("Proof package meta is not canonical.")},
        {"other fingerprint", false,
         seal([](auto &o) { o.mediaSha256 = QString(64, QLatin1Char('0')); }), integrity,
         notRecorded},
        {"one trailing byte", false, seal([](auto &o) { o.trailingBytes = "x"; }), format,
         QStringLiteral("Proof package has trailing bytes after the last chunk.")},
        {"metadata chunk over the limit", true,
         seal([](auto &o) { o.sealedMetadata = sealedMetadataOfSize(65537); }), format,
         QStringLiteral("Sealed metadata chunk exceeds the v2 limit.")},
        {"metadata chunk not JSON", false, seal([](auto &o) { o.sealedMetadata = "{title"; }),
         format, QStringLiteral("Sealed metadata is not JSON.")},
        {"metadata chunk not UTF-8", false,
         seal([](auto &o) { o.sealedMetadata = "{\"title\":\"\xC0\xAF\"}"; }), format,
         QStringLiteral("Sealed metadata is not JSON.")},
        {"metadata chunk not an object", false, seal([](auto &o) { o.sealedMetadata = "[]"; }),
         format, QStringLiteral("Sealed metadata is not an object.")},
    };
}

// Frames of the wrong length, cut short or too large.
QList<FailureRow> frameFailures() {
    const Seal seal = smallSealer();
    const auto format = PackageError::Kind::format;
    return {
        {"media chunk longer than its span", false, seal([](auto &o) {
             // Appends a byte to media chunk 2 and updates its length to match, so the frame
             // parses but disagrees with its 1000-byte span.
             o.editFrame = [](qint64 i, QByteArray &f) {
                 if (i == 2)
                     f.append('x'), setFrameLength(f, quint32(f.size() - 32));
             };
         }),
         format, QStringLiteral("Chunk length does not match the declared media span.")},
        {"last chunk shorter than its span", false, seal([](auto &o) {
             // Removes a byte from the final 500-byte chunk and keeps the length field consistent.
             o.editFrame = [](qint64 i, QByteArray &f) {
                 if (i == 4)
                     f.chop(1), setFrameLength(f, quint32(f.size() - 32));
             };
         }),
         format, QStringLiteral("Chunk length does not match the declared media span.")},
        {"frame over 1 MiB, ciphertext absent", false, seal([](auto &o) {
             // Keeps only the header and declares 1048577 bytes, one over 1 MiB. The size limit is
             // expected to fire before any read of the missing ciphertext.
             o.editFrame = [](qint64 i, QByteArray &f) {
                 if (i == 4)
                     f.truncate(32), setFrameLength(f, 1048577);
             };
         }),
         format, QStringLiteral("Chunk ciphertext is larger than the v2 maximum.")},
        {"frame cut short", false, seal([](auto &o) {
             // The length field is left unchanged after the chop, so the declared ciphertext runs
             // past the end of the package.
             o.editFrame = [](qint64 i, QByteArray &f) {
                 if (i == 4)
                     f.chop(1);
             };
         }),
         format, QStringLiteral("Proof package is truncated.")},
        {"frame header cut short", false, seal([](auto &o) {
             // 31 bytes is one short of the 32-byte frame header.
             o.editFrame = [](qint64 i, QByteArray &f) {
                 if (i == 4)
                     f.truncate(31);
             };
         }),
         format, QStringLiteral("Proof package is truncated.")},
    };
}

} // namespace

class TestProofV2CodecFailures : public ProofV2CodecTestCase {
    Q_OBJECT

    // Runs the unlock into a fresh output folder; expects the failure and that the
    // folder is left empty.
    void expectFailure(bool fromFile, const QByteArray &key, const QByteArray &package,
                       PackageError::Kind failure, const QString &message) {
        const QString output = outputPath();
        // The folder is created first, so the later emptiness check shows the unlock left nothing,
        // rather than that the folder never existed.
        QVERIFY(QDir().mkpath(QFileInfo(output).path()));
        try {
            unlockFrom(fromFile, key, package, output);
            QFAIL("the unlock succeeded");
        } catch (const PackageError &error) {
            QCOMPARE(error.message(), message);
            // The kind must match as well as the message, so a right message under the wrong
            // category still fails.
            QCOMPARE(int(error.kind()), int(failure));
        }
        // The Hidden and System flags make leftover temporary files count against emptiness.
        QVERIFY(
            QDir(QFileInfo(output).path())
                .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // --- failures -----------------------------------------------------------

    void failures_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<bool>("wrongKey");
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<PackageError::Kind>("failure");
        QTest::addColumn<QString>("message");
        // Every content and frame row runs twice, once from bytes and once from a file.
        for (const FailureRow &row : contentFailures() + frameFailures()) {
            for (const bool fromFile : {false, true}) {
                QTest::addRow("%s, %s", row.name, fromFile ? "file" : "bytes")
                    << fromFile << row.wrongKey << row.package << row.failure << row.message;
            }
        }
    }
    void failures() {
        QFETCH(bool, fromFile);
        QFETCH(bool, wrongKey);
        QFETCH(QByteArray, package);
        QFETCH(PackageError::Kind, failure);
        QFETCH(QString, message);
        V2SealOptions other;
        other.password = QStringLiteral("wrong");
        // The wrong key is derived the same way but from the password "wrong"; default options
        // give the key the packages were sealed with.
        const QByteArray key = wrongKey ? deriveV2Key(other) : deriveV2Key({});
        expectFailure(fromFile, key, package, failure, message);
    }

    void headerFailures_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("message");

        const QByteArray valid = sealV2(media(10)).bytes;
        // The meta length sits big-endian at offset 10 and the meta starts at offset 14, so
        // validMeta is the real meta of a 10-byte package.
        const QByteArray validMeta = valid.mid(14, qFromBigEndian<quint32>(valid.constData() + 10));
        SampleMeta chunked;
        chunked.mediaLength = 10;
        chunked.plainChunkBytes = 5;
        // Sets chunks to 2 for 10 bytes in 5-byte chunks, a count that the "chunk count off" row
        // expects to be rejected.
        QJsonObject miscounted = sampleMeta(chunked);
        QJsonObject chunking = sampleChunking(10, 5);
        chunking.insert(QStringLiteral("chunks"), 2);
        miscounted.insert(QStringLiteral("chunking"), chunking);
        // Changes one key in the chunking entry of an otherwise valid meta, so each row fails only
        // on that key.
        const auto withChunking = [&chunked](const QString &key, const QJsonValue &value) {
            QJsonObject meta = sampleMeta(chunked);
            QJsonObject entry = meta.value(QStringLiteral("chunking")).toObject();
            entry.insert(key, value);
            meta.insert(QStringLiteral("chunking"), entry);
            return meta;
        };
        // Cut-offs at 13 bytes, inside the meta, or right after it with no frames are all
        // truncation. A changed magic, including a high-bit last byte, is a missing header. A
        // version-1 header is rejected against either meta, and invalid UTF-8 reads as not JSON.
        const QList<std::tuple<const char *, QByteArray, QString>> rows{
            {"13 bytes", valid.left(13), QStringLiteral("Proof package is truncated.")},
            {"meta cut short", valid.left(14 + validMeta.size() - 1),
             QStringLiteral("Proof package is truncated.")},
            {"no frames", valid.left(14 + validMeta.size()),
             QStringLiteral("Proof package is truncated.")},
            {"other magic", QByteArray("QVNPROOX") + valid.mid(8),
             QStringLiteral("Not a QuorvaneCam proof package (missing QVNPROOF header).")},
            {"high-bit magic", QByteArray("QVNPROO\xCF") + valid.mid(8),
             QStringLiteral("Not a QuorvaneCam proof package (missing QVNPROOF header).")},
            {"version 1 container", containerBytes(1, sampleMeta()),
             QStringLiteral("Proof package version does not match its meta.")},
            {"version 1 header on a v2 meta", containerBytes(1, validMeta),
             QStringLiteral("Proof package version does not match its meta.")},
            {"meta not JSON", containerBytes(2, QByteArray("{\"v\":")),
             QStringLiteral("Proof package meta is not JSON.")},
            {"meta not UTF-8", containerBytes(2, QByteArray("\"\xC0\xAF\"")),
             QStringLiteral("Proof package meta is not JSON.")},
            {"meta not an object", containerBytes(2, QByteArray("[1]")),
             QStringLiteral("Proof package meta is not an object.")},
            {"other nonce scheme",
             containerBytes(2, withChunking(QStringLiteral("nonce"), QStringLiteral("random"))),
             QStringLiteral("Unsupported chunked proof mode.")},
            {"chunk size over 1 MiB",
             containerBytes(2, withChunking(QStringLiteral("plain_chunk_bytes"), 1048577)),
             QStringLiteral("Unsupported plain chunk size.")},
            {"chunk count off", containerBytes(2, miscounted),
             QStringLiteral("Chunk count does not match the media length.")},
        };
        // Each header row also runs from both bytes and a file.
        for (const auto &[name, package, message] : rows) {
            for (const bool fromFile : {false, true})
                QTest::addRow("%s, %s", name, fromFile ? "file" : "bytes")
                    << fromFile << package << message;
        }
    }
    void headerFailures() {
        QFETCH(bool, fromFile);
        QFETCH(QByteArray, package);
        QFETCH(QString, message);
        // Every header row is a format failure even with the correct key.
        expectFailure(fromFile, deriveV2Key({}), package, PackageError::Kind::format, message);
    }

    // Exactly one of container bytes and container path must be given; both and neither raise the
    // same InvalidArgumentError.
    void sourcesMustBeExactlyOne() {
        const QByteArray key = deriveV2Key({});
        for (const bool both : {true, false}) {
            try {
                if (both)
                    ProofV2Codec::unlock(key, std::nullopt, QByteArray("x"),
                                         QStringLiteral("/nonexistent"));
                else
                    ProofV2Codec::unlock(key, std::nullopt, std::nullopt, std::nullopt);
                QFAIL("no failure");
            } catch (const InvalidArgumentError &error) {
                QCOMPARE(error.message(),
                         QStringLiteral("Pass container bytes or a container path."));
            }
        }
    }

    // A package path that does not exist must raise FileSystemError, not a format failure.
    void missingPackageFileIsNoFormatFailure() {
        QVERIFY_THROWS_EXCEPTION(
            FileSystemError,
            ProofV2Codec::unlock(deriveV2Key({}), std::nullopt, std::nullopt,
                                 m_dir.filePath(QStringLiteral("absent.qvnproof"))));
    }
};

QTEST_GUILESS_MAIN(TestProofV2CodecFailures)
#include "tst_proof_v2_codec_failures.moc"
