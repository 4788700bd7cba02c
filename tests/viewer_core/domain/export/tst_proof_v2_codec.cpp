/*
 * Tests the version 2 proof container: how the codec derives chunk nonces and authenticated data,
 * how it unlocks from bytes or from a file, how it decodes the sealed metadata, and how it fails.
 * The layout exercised here is a 14-byte head ending in the meta length, then the meta JSON, then
 * frames. Each frame is a 32-byte head, starting with the big-endian ciphertext length, followed
 * by the ciphertext; frame 0 holds the sealed metadata and later frames hold media spans. Packages
 * come from sealV2, with options that damage one place. Each failure row runs from bytes and from
 * a file, and must leave the output folder empty.
 */
#include "domain/errors.h"
#include "domain/export/proof_v2_codec.h"
#include "domain/export/rolling_sha256.h"
#include "domain/export/unlock_control.h"
#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/v2_package_sealer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <functional>

using namespace qvn;
using namespace qvn::test;

namespace {

// Big-endian byte strings, the byte order every integer in the authenticated data uses.
QByteArray bigEndian32(quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray bigEndian64(quint64 value) {
    char bytes[8];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 8);
}

// The authenticated data written out field by field, independently of aadFor.
QByteArray expectedAad(quint32 index, quint32 count, char kind, quint64 offset, quint32 length,
                       const QByteArray &metaDigest) {
    // Field order: magic, version 2, chunk index, chunk count, one kind byte, media offset, span
    // length, then the 32-byte meta digest.
    return QByteArray("QVNPROOF") + QByteArray("\x00\x02", 2) + bigEndian32(index) +
           bigEndian32(count) + QByteArray(1, kind) + bigEndian64(offset) + bigEndian32(length) +
           metaDigest;
}

QByteArray media(qsizetype length) {
    return generatedMedia(length, 1048576);
}

// A package whose chunk 0 carries `text` padded to exactly `size` bytes of JSON.
QByteArray sealedMetadataOfSize(qsizetype size) {
    const QByteArray head = R"({"title":")";
    const QByteArray tail = R"("})";
    // The fixed head and tail take 12 bytes, so the title has size minus 12 characters: 65,536
    // gives a 65,524-character title.
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

void setFrameLength(QByteArray &frame, quint32 length) {
    // Rewrites a frame's first four bytes, its ciphertext length, after the frame was lengthened
    // or shortened.
    qToBigEndian(length, frame.data());
}

// One failure case: the row name, whether the key comes from a wrong password, the damaged
// package, and the kind and exact message expected.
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
    // 3,500 bytes in chunks of 1,000 give media chunks of 1,000, 1,000, 1,000 and 500 bytes in
    // frames 1 to 4, after metadata frame 0. The callback then sets one option that damages the
    // package.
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
    // The rows pin down the order of checks. A damaged frame 0 fails as a wrong password, because
    // it cannot be told from a wrong key, while a damaged media frame fails as an integrity error.
    // Swapped frames give the nonce error only with the right key. Non-canonical meta and an
    // oversized metadata frame fail as format errors even with a wrong key, so they are checked
    // before any decryption.
    return {
        {"wrong key", true, seal([](auto &) {}), wrongPassword, password},
        {"damaged metadata chunk", false, seal([](auto &o) { o.flipCiphertextByteInChunk = 0; }),
         wrongPassword, password},
        {"damaged media chunk 2", false, seal([](auto &o) { o.flipCiphertextByteInChunk = 2; }),
         integrity, notRecorded},
        {"swapped frames", false, seal([](auto &o) {
             // Frames 2 and 3 trade places whole, so each sits where the counter expects a
             // different nonce.
             o.swapFrames = {{2, 3}};
         }),
         format, nonce},
        {"swapped frames, wrong key", true, seal([](auto &o) {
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
    // Frame 2 is the second media chunk; frame 4 is the last chunk, which holds 500 bytes.
    return {
        {"media chunk longer than its span", false, seal([](auto &o) {
             o.editFrame = [](qint64 i, QByteArray &f) {
                 // One extra byte, with the length field updated to match: the frame is well
                 // formed but longer than the 1,000-byte span the chunking declares.
                 if (i == 2)
                     f.append('x'), setFrameLength(f, quint32(f.size() - 32));
             };
         }),
         format, QStringLiteral("Chunk length does not match the declared media span.")},
        {"last chunk shorter than its span", false, seal([](auto &o) {
             o.editFrame = [](qint64 i, QByteArray &f) {
                 // One byte removed from the last 500-byte chunk, with the length updated: the
                 // frame is shorter than its declared span.
                 if (i == 4)
                     f.chop(1), setFrameLength(f, quint32(f.size() - 32));
             };
         }),
         format, QStringLiteral("Chunk length does not match the declared media span.")},
        {"frame over 1 MiB, ciphertext absent", false, seal([](auto &o) {
             o.editFrame = [](qint64 i, QByteArray &f) {
                 // Only the 32-byte head is kept, declaring 1,048,577 bytes. The size limit is
                 // reported rather than truncation, so it is checked before the ciphertext is
                 // read.
                 if (i == 4)
                     f.truncate(32), setFrameLength(f, 1048577);
             };
         }),
         format, QStringLiteral("Chunk ciphertext is larger than the v2 maximum.")},
        {"frame cut short", false, seal([](auto &o) {
             o.editFrame = [](qint64 i, QByteArray &f) {
                 // One byte removed with the length left unchanged, so the input ends inside the
                 // ciphertext.
                 if (i == 4)
                     f.chop(1);
             };
         }),
         format, QStringLiteral("Proof package is truncated.")},
        {"frame header cut short", false, seal([](auto &o) {
             o.editFrame = [](qint64 i, QByteArray &f) {
                 // Thirty-one bytes remain, so the input ends inside the frame head.
                 if (i == 4)
                     f.truncate(31);
             };
         }),
         format, QStringLiteral("Proof package is truncated.")},
    };
}

} // namespace

class TestProofV2Codec : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Incremented for every package and output path, so no two calls in a run share a name inside
    // m_dir.
    int m_counter = 0;

    QString packagePath(const QByteArray &bytes) {
        return writeFile(m_dir, QStringLiteral("package-%1.qvnproof").arg(++m_counter), bytes);
    }
    // Each output lies in its own new subfolder, which callers must create; that folder's
    // emptiness then shows whether anything was left behind.
    QString outputPath() {
        return m_dir.filePath(QStringLiteral("out-%1/verified.bin").arg(++m_counter));
    }

    ProofV2Unlock unlockFrom(bool fromFile, const QByteArray &key, const QByteArray &package,
                             const std::optional<QString> &output = std::nullopt,
                             const UnlockControl *control = nullptr) {
        // Exactly one source reaches the codec: the path of a freshly written file when fromFile
        // is set, otherwise the bytes in memory.
        if (fromFile)
            return ProofV2Codec::unlock(key, output, std::nullopt, packagePath(package), control);
        return ProofV2Codec::unlock(key, output, package, std::nullopt, control);
    }

    // Runs the unlock into a fresh output folder; expects the failure and that the
    // folder is left empty.
    void expectFailure(bool fromFile, const QByteArray &key, const QByteArray &package,
                       PackageError::Kind failure, const QString &message) {
        const QString output = outputPath();
        QVERIFY(QDir().mkpath(QFileInfo(output).path()));
        try {
            unlockFrom(fromFile, key, package, output);
            QFAIL("the unlock succeeded");
        } catch (const PackageError &error) {
            QCOMPARE(error.message(), message);
            QCOMPARE(int(error.kind()), int(failure));
        }
        // Hidden and system entries count here, so any partial or temporary output left after the
        // failure would fail this check.
        QVERIFY(
            QDir(QFileInfo(output).path())
                .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // --- layout -------------------------------------------------------------

    void counterNonces() {
        // Nonces are 12-byte big-endian counters: 258 is 0x0102, which sits in the last two bytes.
        QCOMPARE(ProofV2Codec::counterNonce(0), QByteArray(12, '\0'));
        QCOMPARE(ProofV2Codec::counterNonce(1), QByteArray(11, '\0') + '\x01');
        QCOMPARE(ProofV2Codec::counterNonce(258), QByteArray(10, '\0') + QByteArray("\x01\x02", 2));
    }

    void aadLayout() {
        const QByteArray digest = QCryptographicHash::hash("meta", QCryptographicHash::Sha256);
        // aadFor takes count, index, kind, digest, length and offset, an order that differs from
        // expectedAad. Kind 0 marks the metadata chunk at index 0, and kind 1 marks a media chunk.
        QCOMPARE(ProofV2Codec::aadFor(3, 0, 0, digest, 200, 0),
                 expectedAad(0, 3, 0, 0, 200, digest));
        QCOMPARE(ProofV2Codec::aadFor(3, 2, 1, digest, 1000, 1048576),
                 expectedAad(2, 3, 1, 1048576, 1000, digest));
        // 8 + 2 + 4 + 4 + 1 + 8 + 4 + 32 = 63 bytes, whatever the values.
        QCOMPARE(ProofV2Codec::aadFor(3, 2, 1, digest, 1000, 1048576).size(), 63);
    }

    void aadRejectsDigestOfWrongLength() {
        try {
            // A digest one byte short of SHA-256 size raises InvalidArgumentError, not a package
            // error.
            ProofV2Codec::aadFor(3, 0, 0, QByteArray(31, 'a'), 200, 0);
            QFAIL("no failure");
        } catch (const InvalidArgumentError &error) {
            QCOMPARE(error.message(), QStringLiteral("meta SHA-256 must be 32 bytes."));
        }
    }

    // 2,500,000 bytes in chunks of 1 MiB: three media chunks at the offsets and
    // with the spans below, each bound to them by its authenticated data.
    void mediaChunkSpans() {
        const SealedV2 sealed = sealV2(media(2500000));
        const QByteArray digest =
            QCryptographicHash::hash(sealed.metaBytes, QCryptographicHash::Sha256);
        const quint64 offsets[] = {0, 1048576, 2097152};
        // 2,500,000 = 1,048,576 + 1,048,576 + 402,848, so the last span is the remainder.
        const quint32 spans[] = {1048576, 1048576, 402848};
        // Skips the 14-byte head and the meta, then the whole metadata frame, whose length is read
        // from its own head.
        qsizetype at = 14 + sealed.metaBytes.size();
        at += 32 + qFromBigEndian<quint32>(sealed.bytes.constData() + at); // chunk 0
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(qFromBigEndian<quint32>(sealed.bytes.constData() + at), spans[i]);
            // The count of 4 includes the metadata chunk, and media chunk i sits at frame index i
            // + 1.
            const QByteArray aad = expectedAad(quint32(i + 1), 4, 1, offsets[i], spans[i], digest);
            QCOMPARE(ProofV2Codec::aadFor(4, i + 1, 1, digest, spans[i], qint64(offsets[i])), aad);
            // Each media frame's ciphertext is as long as its plain span, so a frame is 32 bytes
            // plus its span.
            at += 32 + spans[i];
        }
        // The frames end exactly at the end of the package.
        QCOMPARE(at, sealed.bytes.size());
        QCOMPARE(
            *ProofV2Codec::unlock(sealed.key, std::nullopt, sealed.bytes, std::nullopt).mediaBytes,
            sealed.media);
    }

    void rollingDigestOfNothingIsEmptyInput() {
        RollingSha256 hash;
        // A digest closed without any update must equal the SHA-256 of empty input, in lower-case
        // hex.
        QCOMPARE(
            hash.close(),
            QString::fromLatin1(QCryptographicHash::hash({}, QCryptographicHash::Sha256).toHex()));
    }

    // --- success ------------------------------------------------------------

    void sourcesGiveIdenticalResults() {
        V2SealOptions options;
        options.plainChunkBytes = 1000;
        options.sealedMetadata =
            R"({"title":"Harbour","description":"At dawn","download_name":"harbour.mov",)"
            R"("gps_latitude":" 48.858370 ","gps_longitude":"2.294481"})";
        const SealedV2 sealed = sealV2(media(4500), options);
        // The same package through both sources must give identical fields; the padded latitude
        // comes back trimmed.
        const ProofV2Unlock fromBytes = unlockFrom(false, sealed.key, sealed.bytes);
        const ProofV2Unlock fromFile = unlockFrom(true, sealed.key, sealed.bytes);
        for (const ProofV2Unlock &result : {fromBytes, fromFile}) {
            QCOMPARE(result.title, QStringLiteral("Harbour"));
            QCOMPARE(result.description, QStringLiteral("At dawn"));
            QCOMPARE(result.downloadName, QStringLiteral("harbour.mov"));
            QCOMPARE(result.mediaBytes, std::optional<QByteArray>(sealed.media));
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
        options.sealedMetadata = "{}";
        const SealedV2 sealed = sealV2({}, options);
        // Head, meta, one frame head and the two bytes of "{}" make up the whole package: no media
        // frame follows.
        QCOMPARE(sealed.bytes.size(), 14 + sealed.metaBytes.size() + 32 + 2);
        QVERIFY(sealed.metaBytes.contains(
            "\"sha256\":\"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\""));
        const ProofV2Unlock result = unlockFrom(fromFile, sealed.key, sealed.bytes);
        QCOMPARE(result.mediaBytes, std::optional<QByteArray>(QByteArray()));
        QCOMPARE(result.title, QString());
        QCOMPARE(result.description, QString());
        // Without a download name in the sealed metadata, the default name is used.
        QCOMPARE(result.downloadName, QStringLiteral("quorvanecam_media.bin"));
        QVERIFY(!result.gpsLatitude && !result.gpsLongitude);
    }

    void sealedMetadataChunkUpToTheLimit() {
        V2SealOptions options;
        options.sealedMetadata = sealedMetadataOfSize(65536);
        const SealedV2 sealed = sealV2(media(10), options);
        // 65,536 bytes of sealed metadata is accepted, while one byte more fails as a format error
        // among the content failures.
        QCOMPARE(unlockFrom(false, sealed.key, sealed.bytes).title.size(), 65536 - 12);
    }

    void largestFrameIsAccepted() {
        // 1 MiB of media at the default chunk size makes a single frame of exactly 1,048,576
        // bytes, the largest allowed; 1,048,577 is refused among the frame failures.
        const SealedV2 sealed = sealV2(media(1048576));
        QCOMPARE(unlockFrom(true, sealed.key, sealed.bytes).mediaBytes,
                 std::optional<QByteArray>(sealed.media));
    }

    void progressIsReportedAfterEachChunk() {
        V2SealOptions options;
        options.plainChunkBytes = 100;
        const SealedV2 sealed = sealV2(media(250), options);
        QList<QPair<qint64, qint64>> reports;
        UnlockControl control([&reports](qint64 done, qint64 total) {
            reports.append({done, total});
        });
        unlockFrom(true, sealed.key, sealed.bytes, std::nullopt, &control);
        // 250 bytes in chunks of 100 are spans of 100, 100 and 50. One report comes before the
        // first chunk and one after each chunk, the last equal to the total.
        const QList<QPair<qint64, qint64>> expected{{0, 250}, {100, 250}, {200, 250}, {250, 250}};
        QCOMPARE(reports, expected);
    }

    // --- failures -----------------------------------------------------------

    void failures_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<bool>("wrongKey");
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<PackageError::Kind>("failure");
        QTest::addColumn<QString>("message");
        // Every row runs twice, from bytes and from a file, and both sources must fail with the
        // same kind and message.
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
        // The wrong key is derived from the password "wrong"; default options give the key the
        // packages were sealed with.
        const QByteArray key = wrongKey ? deriveV2Key(other) : deriveV2Key({});
        expectFailure(fromFile, key, package, failure, message);
    }

    void headerFailures_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("message");

        const QByteArray valid = sealV2(media(10)).bytes;
        // The meta length is the big-endian field at offset 10, and the meta itself starts at
        // offset 14.
        const QByteArray validMeta = valid.mid(14, qFromBigEndian<quint32>(valid.constData() + 10));
        SampleMeta chunked;
        chunked.mediaLength = 10;
        chunked.plainChunkBytes = 5;
        QJsonObject miscounted = sampleMeta(chunked);
        QJsonObject chunking = sampleChunking(10, 5);
        // Overrides the chunking entry's count with 2 for 10 bytes in 5-byte chunks, which the
        // codec rejects as not matching the media length.
        chunking.insert(QStringLiteral("chunks"), 2);
        miscounted.insert(QStringLiteral("chunking"), chunking);
        // Builds otherwise valid meta in which one chunking field is replaced by the given value.
        const auto withChunking = [&chunked](const QString &key, const QJsonValue &value) {
            QJsonObject meta = sampleMeta(chunked);
            QJsonObject entry = meta.value(QStringLiteral("chunking")).toObject();
            entry.insert(key, value);
            meta.insert(QStringLiteral("chunking"), entry);
            return meta;
        };
        // Thirteen bytes is one short of the head. "Meta cut short" ends one byte before the
        // meta's end. "No frames" has a complete head and meta but no metadata frame. A non-ASCII
        // last magic byte is refused like any other wrong magic, and a version 1 header is refused
        // with either meta.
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
        // Every header failure is a format error and occurs even with the right key.
        expectFailure(fromFile, deriveV2Key({}), package, PackageError::Kind::format, message);
    }

    void sourcesMustBeExactlyOne() {
        const QByteArray key = deriveV2Key({});
        // Passing both sources, or neither, gives the same argument error.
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

    void missingPackageFileIsNoFormatFailure() {
        // A missing package file is a file-system error, not a format failure of the package.
        QVERIFY_THROWS_EXCEPTION(
            FileSystemError,
            ProofV2Codec::unlock(deriveV2Key({}), std::nullopt, std::nullopt,
                                 m_dir.filePath(QStringLiteral("absent.qvnproof"))));
    }

    // --- sealed metadata ----------------------------------------------------

    void sealedMetadataDefaults() {
        // Null texts read as empty, and a null download name falls back to the default.
        const InnerMeta inner =
            decodeInnerMeta(R"({"title":null,"description":null,"download_name":null})");
        QCOMPARE(inner.title, QString());
        QCOMPARE(inner.description, QString());
        QCOMPARE(inner.downloadName, QStringLiteral("quorvanecam_media.bin"));
        // A given download name is kept exactly as written, spaces and case included, unlike the
        // GPS texts, which are trimmed.
        QCOMPARE(decodeInnerMeta(R"({"download_name":" My Clip.MP4 "})").downloadName,
                 QStringLiteral(" My Clip.MP4 "));
    }

    void sealedMetadataTextsMustBeText_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("title") << QByteArray(R"({"title":1})");
        QTest::newRow("description") << QByteArray(R"({"description":[]})");
        QTest::newRow("download name") << QByteArray(R"({"download_name":false})");
    }
    void sealedMetadataTextsMustBeText() {
        QFETCH(QByteArray, json);
        // A text field holding a number, array or boolean throws TypeMismatchError instead of
        // being read as empty.
        QVERIFY_THROWS_EXCEPTION(TypeMismatchError, decodeInnerMeta(json));
    }

    void gpsRules_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("latitude"); // empty: no position
        QTest::addColumn<QString>("longitude");
        QTest::newRow("valid, trimmed")
            << QByteArray(R"({"gps_latitude":" 48.858370 ","gps_longitude":"2.294481"})")
            << "48.858370"
            << "2.294481";
        QTest::newRow("bounds")
            << QByteArray(R"({"gps_latitude":"-90.000000","gps_longitude":"180.000000"})")
            << "-90.000000"
            << "180.000000";
        // Exactly six decimals are required; five gives no position.
        QTest::newRow("five decimals")
            << QByteArray(R"({"gps_latitude":"48.85837","gps_longitude":"2.294481"})") << ""
            << "";
        // Latitude is limited to the range from minus 90 to 90; the bounds themselves are accepted
        // in the row above.
        QTest::newRow("beyond 90")
            << QByteArray(R"({"gps_latitude":"90.000001","gps_longitude":"2.294481"})") << ""
            << "";
        // A position needs both values; a latitude alone gives none.
        QTest::newRow("latitude alone") << QByteArray(R"({"gps_latitude":"48.858370"})") << ""
                                        << "";
        // JSON numbers are not accepted; the values must be strings.
        QTest::newRow("numbers") << QByteArray(
                                        R"({"gps_latitude":48.85837,"gps_longitude":2.294481})")
                                 << ""
                                 << "";
    }
    void gpsRules() {
        QFETCH(QByteArray, json);
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        // Invalid GPS values give no position rather than an exception.
        const InnerMeta inner = decodeInnerMeta(json);
        QCOMPARE(inner.gpsLatitude.value_or(QString()), latitude);
        QCOMPARE(inner.gpsLongitude.value_or(QString()), longitude);
        QCOMPARE(inner.gpsLatitude.has_value(), !latitude.isEmpty());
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
        const SealedV2 sealed = sealV2(media(2500), options);
        const QString output = outputPath();
        QVERIFY(QDir().mkpath(QFileInfo(output).path()));
        const ProofV2Unlock result = unlockFrom(fromFile, sealed.key, sealed.bytes, output);
        // mediaBytes is absent when an output path is given; the media is checked in the file
        // instead.
        QVERIFY(!result.mediaBytes);
        QCOMPARE(result.downloadName, QStringLiteral("clip.mp4"));
        QCOMPARE(readFileOrDie(output), sealed.media);
        // Masking keeps only the permission bits; the file must be readable and writable by its
        // owner alone, with no group or other access.
        QCOMPARE(QFileInfo(output).permissions() & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                     QFileDevice::WriteUser);
        // Only the final file remains, with no temporary file beside it.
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
        // Damaging frame 3 makes the unlock fail partway through the media rather than at the
        // start.
        if (damaged)
            options.flipCiphertextByteInChunk = 3;
        const SealedV2 sealed = sealV2(media(3500), options);
        const QString output = outputPath();
        QVERIFY(QDir().mkpath(QFileInfo(output).path()));
        // Writing through m_dir with the output's subfolder name puts the old file at the output
        // path itself.
        writeFile(m_dir, QFileInfo(output).dir().dirName() + QStringLiteral("/verified.bin"),
                  "old contents");
        try {
            unlockFrom(true, sealed.key, sealed.bytes, output);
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
        // The callback needs the control it belongs to, so the pointer is set after construction.
        // Cancelling once 2,000 of the 5,000 bytes are done stops the unlock after the second
        // chunk.
        UnlockControl *self = nullptr;
        UnlockControl control([&self](qint64 done, qint64) {
            if (done >= 2000)
                self->cancel();
        });
        self = &control;
        QVERIFY_THROWS_EXCEPTION(CancelledError,
                                 unlockFrom(true, sealed.key, sealed.bytes, output, &control));
        // The cancelled unlock leaves the output folder empty: no partial file at the output path
        // and no temporary one.
        QVERIFY(QDir(QFileInfo(output).path())
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
};

QTEST_GUILESS_MAIN(TestProofV2Codec)
#include "tst_proof_v2_codec.moc"
