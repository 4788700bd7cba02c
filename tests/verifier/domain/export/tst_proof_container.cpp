/*
 * Tests ProofContainer's decoding and encoding of proof packages: a 14-byte header (eight magic
 * bytes, a 16-bit version, a 32-bit meta length), then JSON meta, then an opaque body.
 * Table-driven slots pin the message each malformed input gets, and a row that breaks two rules
 * shows which check runs first. Other slots cover which meta fields take defaults, which values
 * are read without range checks, that the body is not copied, how chunkCountFor counts, and that
 * decode then encode reaches one stable byte form. formatMessageOf turns each FormatError into
 * text for comparison.
 */
#include "support/package_writer.h"
#include "support/test_paths.h"
#include "verifier/base/errors.h"
#include "verifier/domain/export/proof_container.h"
#include "verifier/domain/json_value_reader.h"

#include <QDir>
#include <QJsonDocument>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// A version-2 meta (10 bytes of media in chunks of 4: 1 + 3 chunks) with one
// chunking key replaced.
QJsonObject v2MetaWithChunking(const QString &key, const QJsonValue &value) {
    // ceil(10 / 4) is 3, and chunkCountFor adds one, so this meta's chunking says 4 chunks; the
    // rows below move that count one either way.
    const QJsonObject meta = SampleMeta().withLength(10).chunked(4).json();
    // with replaces a single key in a copy, so the result changes only the named chunking field
    // and keeps the rest valid.
    return with(meta, "chunking", with(meta.value("chunking").toObject(), key, value));
}

QString formatMessageOf(const QByteArray &bytes) {
    // Only FormatError is caught: any other exception escapes the helper and fails the calling
    // test, rather than being compared as a message.
    try {
        ProofContainer::decode(bytes);
    } catch (const FormatError &error) {
        return error.message();
    }
    // A marker that can never match a real message, so a row that expects a refusal fails visibly
    // if decoding succeeds.
    return QStringLiteral("<decoded>");
}

// Each constant is the exact text a check produces; the rows compare whole strings, so changing a
// message means changing it here too.
const QString tooSmall = "File is too small to be a QuorvaneCam proof package.";
const QString noMagic = "Not a QuorvaneCam proof package (missing QVNPROOF header).";
const QString truncated = "Proof package header is truncated.";
const QString notObject = "Proof package meta is not an object.";
const QString noKdfOrMedia = "Proof package meta is missing kdf or media.";
const QString noChunking = "Chunked proof package is missing chunking.";
const QString mismatch = "Proof package version does not match its meta.";
const QString badMode = "Unsupported chunked proof mode.";
const QString badChunkSize = "Unsupported plain chunk size.";
const QString badCount = "Chunk count does not match the media length.";

} // namespace

class TestProofContainer : public QObject {
    Q_OBJECT
private slots:
    void refusesWithTheFirstFailingCheck_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray meta = QJsonDocument(sampleMeta()).toJson(QJsonDocument::Compact);
        const QByteArray v1 = containerBytes(1, meta);
        // Thirteen bytes are one short of the 14-byte header, so the size check fires before the
        // magic is even looked at.
        QTest::newRow("13 bytes") << v1.left(13) << tooSmall;
        QTest::newRow("empty") << QByteArray() << tooSmall;
        QTest::newRow("wrong magic") << ("X" + v1.mid(1)) << noMagic;
        // Only the last magic byte differs, and it is outside ASCII; it must still count as wrong
        // magic rather than be read as a character.
        QTest::newRow("magic byte above 0x7F") << ("QVNPROO\xC6" + v1.mid(8)) << noMagic;
        // With both the magic and the version wrong, the magic check wins, which shows that the
        // version is read after it.
        QTest::newRow("wrong magic and version")
            << (headerBytes("QVNPROOX", 9, 0) + meta) << noMagic;
        QTest::newRow("version 0")
            << containerBytes(0, meta) << "Unsupported proof package version 0.";
        QTest::newRow("version 3")
            << containerBytes(3, meta) << "Unsupported proof package version 3.";
        // Version bytes 01 00 decode to 256, which shows the version field is read big-endian and
        // checked as a whole 16-bit number.
        QTest::newRow("version bytes 01 00")
            << containerBytes(256, meta) << "Unsupported proof package version 256.";
        // The meta length claims 100 bytes but none follow; the version is still refused first,
        // before any length check.
        QTest::newRow("version 3, truncated")
            << headerBytes("QVNPROOF", 3, 100) << "Unsupported proof package version 3.";
        QTest::newRow("meta one byte short")
            << (headerBytes("QVNPROOF", 1, meta.size() + 1) + meta) << truncated;
        // A length of 2^32-1 must be reported as truncated and must not wrap when added to the
        // header size.
        QTest::newRow("meta length 2^32-1")
            << (headerBytes("QVNPROOF", 1, 0xFFFFFFFF) + meta) << truncated;
        QTest::newRow("meta is a list") << containerBytes(1, QByteArray("[]")) << notObject;
        QTest::newRow("meta is a number") << containerBytes(1, QByteArray("1")) << notObject;
        QTest::newRow("no kdf") << containerBytes(1, without(sampleMeta(), "kdf")) << noKdfOrMedia;
        QTest::newRow("media is text")
            << containerBytes(1, with(sampleMeta(), "media", "x")) << noKdfOrMedia;
        // A kdf that is not an object is caught before the missing chunking, so the kdf/media
        // check comes first.
        QTest::newRow("kdf not object before missing chunking")
            << containerBytes(2, with(with(sampleMeta(), "v", 2), "kdf", 1)) << noKdfOrMedia;
        QTest::newRow("v 2 without chunking")
            << containerBytes(2, with(sampleMeta(), "v", 2)) << noChunking;
        QTest::newRow("v 2 without chunking, kdf and media empty")
            << containerBytes(
                   2, QJsonObject{{"v", 2}, {"kdf", QJsonObject()}, {"media", QJsonObject()}})
            << noChunking;
        // Header 1 with meta v 2 gets the chunking message, not the mismatch one, so the chunking
        // check looks at the meta's own v.
        QTest::newRow("v 2 without chunking, header 1")
            << containerBytes(1, with(sampleMeta(), "v", 2)) << noChunking;
    }
    void refusesWithTheFirstFailingCheck() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QCOMPARE(formatMessageOf(bytes), message);
    }

    void refusesVersionMismatch_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QJsonObject>("meta");
        const QJsonObject v2Meta = SampleMeta().withLength(10).chunked(4).json();
        // Each row pairs a header version with a meta whose v or chunking does not fit it; all of
        // them must give the same mismatch message.
        QTest::newRow("header 1, meta v 2 with chunking") << 1 << v2Meta;
        QTest::newRow("header 1, chunking object") << 1 << with(v2Meta, "v", 1);
        QTest::newRow("header 2, meta v 1") << 2 << sampleMeta();
        QTest::newRow("header 2, meta v 1 with chunking") << 2 << with(v2Meta, "v", 1);
        QTest::newRow("header 2, meta v 3") << 2 << with(v2Meta, "v", 3);
    }
    void refusesVersionMismatch() {
        QFETCH(int, version);
        QFETCH(QJsonObject, meta);
        QCOMPARE(formatMessageOf(containerBytes(quint16(version), meta)), mismatch);
    }

    void checksChunking_data() {
        QTest::addColumn<QJsonObject>("meta");
        QTest::addColumn<QString>("message");
        const QJsonObject valid = SampleMeta().withLength(10).chunked(4).json();
        QTest::newRow("valid") << valid << "<decoded>";
        // 1 MiB is the largest accepted plain chunk size, and a length one byte over it still
        // decodes, using two data chunks.
        QTest::newRow("P 1 MiB") << SampleMeta().withLength(1048577).chunked(1048576).json()
                                 << "<decoded>";
        // An empty media length with chunks of 4 is valid: ceil(0 / 4) + 1 gives one chunk.
        QTest::newRow("empty media") << SampleMeta().withLength(0).chunked(4).json() << "<decoded>";
        QTest::newRow("other nonce") << v2MetaWithChunking("nonce", "counter-v2") << badMode;
        QTest::newRow("aad absent")
            << with(valid, "chunking", without(valid.value("chunking").toObject(), "aad"))
            << badMode;
        const QJsonObject zeroSize = v2MetaWithChunking("plain_chunk_bytes", 0);
        // With both a zero size and an emptied nonce, the mode message wins, so the mode is
        // checked before the chunk size.
        QTest::newRow("mode before size")
            << with(zeroSize, "chunking", with(zeroSize.value("chunking").toObject(), "nonce", ""))
            << badMode;
        QTest::newRow("P 0") << v2MetaWithChunking("plain_chunk_bytes", 0) << badChunkSize;
        // 1048577 bytes is one past the largest accepted size, so the refusal is about size even
        // though the media is only one byte.
        QTest::newRow("P 1 MiB + 1")
            << SampleMeta().withLength(1).chunked(1048577).json() << badChunkSize;
        QTest::newRow("one chunk too many") << v2MetaWithChunking("chunks", 5) << badCount;
        QTest::newRow("one chunk too few") << v2MetaWithChunking("chunks", 3) << badCount;
        QTest::newRow("chunks 0") << v2MetaWithChunking("chunks", 0) << badCount;
        // A negative length cannot match any count, so it is reported as a count mismatch rather
        // than a separate error.
        QTest::newRow("negative media length")
            << with(valid, "media", with(valid.value("media").toObject(), "len", -1)) << badCount;
        // A length of 1e30 with one-byte chunks cannot give a 64-bit count; decode reports it as a
        // count mismatch instead of overflowing.
        QTest::newRow("media length beyond 64 bits")
            << with(with(valid, "media", with(valid.value("media").toObject(), "len", 1e30)),
                    "chunking", with(valid.value("chunking").toObject(), "plain_chunk_bytes", 1))
            << badCount;
    }
    void checksChunking() {
        QFETCH(QJsonObject, meta);
        QFETCH(QString, message);
        QCOMPARE(formatMessageOf(containerBytes(2, meta)), message);
    }

    // These rows have a field of the wrong JSON type, or a required one missing; the JSON reader's
    // TypeMismatchError must reach the caller unchanged.
    void passesTypeMismatchesThrough_data() {
        QTest::addColumn<QJsonObject>("meta");
        const QJsonObject meta = sampleMeta();
        QTest::newRow("v as text") << with(meta, "v", "1");
        QTest::newRow("cipher as number") << with(meta, "cipher", 1);
        QTest::newRow("no iterations")
            << with(meta, "kdf", without(meta.value("kdf").toObject(), "iterations"));
        QTest::newRow("salt as number")
            << with(meta, "kdf", with(meta.value("kdf").toObject(), "salt_b64", 1));
        QTest::newRow("len as text")
            << with(meta, "media", with(meta.value("media").toObject(), "len", "1"));
        QTest::newRow("null sha256")
            << with(meta, "media", with(meta.value("media").toObject(), "sha256", {}));
        QTest::newRow("chunks as text") << v2MetaWithChunking("chunks", "4");
    }
    void passesTypeMismatchesThrough() {
        QFETCH(QJsonObject, meta);
        // Version 2 is chosen only for meta that has chunking, so that each row gets past the
        // version checks to reach the field reading.
        QVERIFY_THROWS_EXCEPTION(TypeMismatchError, ProofContainer::decode(containerBytes(
                                                        meta.contains("chunking") ? 2 : 1, meta)));
    }

    void passesDecoderMessagesOn_data() {
        QTest::addColumn<QByteArray>("metaText");
        QTest::newRow("length 0") << QByteArray();
        QTest::newRow("malformed UTF-8") << QByteArray("{\"a\":\"\xC0\xAF\"}");
        QTest::newRow("malformed JSON") << QByteArray("{\"kdf\":");
        QTest::newRow("two values") << QByteArray("{} {}");
    }
    void passesDecoderMessagesOn() {
        QFETCH(QByteArray, metaText);
        QString decoderMessage;
        try {
            // The message is taken from the strict JSON parser itself, so the test holds whatever
            // that parser's wording is.
            json::parseStrictJson(metaText);
        } catch (const FormatError &error) {
            decoderMessage = error.message();
        }
        QVERIFY(!decoderMessage.isEmpty());
        // A "body" after the meta does not change the outcome: the parser's message must be the
        // container's message, with nothing added.
        QCOMPARE(formatMessageOf(containerBytes(1, metaText, "body")), decoderMessage);
    }

    void decodesWithoutCopyingTheBody() {
        const QByteArray bytes = containerBytes(1, sampleMeta(), "sealed body");
        const ProofContainer container = ProofContainer::decode(bytes);
        QCOMPARE(container.version(), 1);
        QCOMPARE(container.body().toByteArray(), QByteArray("sealed body"));
        // The body's owner shares the input's data pointer, which shows the body is a view into
        // the given bytes, not a copy.
        QCOMPARE(container.body().owner().constData(), bytes.constData());
    }

    void exactlyFittingMetaHasEmptyBody() {
        const ProofContainer container =
            ProofContainer::decode(containerBytes(2, SampleMeta().chunked(1000).json()));
        QCOMPARE(container.version(), 2);
        QVERIFY(container.body().isEmpty());
        QVERIFY(container.meta().chunking);
        QCOMPARE(container.meta().chunking->chunks, 3);
    }

    void readsMetaWithDefaults() {
        QJsonObject meta = without(without(sampleMeta(), "v"), "cipher");
        meta.insert("kdf", without(meta.value("kdf").toObject(), "alg"));
        // With header 1, a chunking that is not an object and a proof that is a number are read as
        // absent rather than refused.
        meta.insert("chunking", "not an object");
        meta.insert("proof", 7);
        const ProofContainerMeta read = ProofContainer::decode(containerBytes(1, meta)).meta();
        QCOMPARE(read.v, 1);
        QCOMPARE(read.cipher, QStringLiteral("aes-256-gcm"));
        QCOMPARE(read.kdf.alg, QStringLiteral("pbkdf2-hmac-sha256"));
        // The 1000 iterations and 1234-byte length come from sampleMeta, showing that only the
        // keys removed here took their defaults.
        QCOMPARE(read.kdf.iterations, 1000);
        QCOMPARE(read.media.len, 1234);
        QVERIFY(!read.chunking);
        QVERIFY(!read.proof);
    }

    void readsWithoutRangeChecks() {
        QJsonObject meta = with(SampleMeta().withSha256(" 0XAB").json(), "cipher", "rot13");
        meta.insert("kdf", with(meta.value("kdf").toObject(), "iterations", 0));
        // A v of 2.7 is read as 2 and an unknown cipher or zero iterations are kept, since
        // decoding checks types, not ranges.
        meta.insert("v", 2.7);
        meta.insert("chunking", sampleChunking(1234, 100));
        const ProofContainerMeta read = ProofContainer::decode(containerBytes(2, meta)).meta();
        QCOMPARE(read.v, 2);
        QCOMPARE(read.cipher, QStringLiteral("rot13"));
        QCOMPARE(read.kdf.iterations, 0);
        // The sha256 text is kept exactly, leading space and capital X included, with no
        // normalising at decode time.
        QCOMPARE(read.media.sha256, QStringLiteral(" 0XAB"));
    }

    void keepsProofUnparsed() {
        const QJsonObject proof{{"manifest", 5}, {"extra", QJsonArray{1, 2}}};
        const ProofContainer container =
            ProofContainer::decode(containerBytes(1, SampleMeta().withProof(proof).json()));
        // Keys the container does not know are kept inside proof, so the whole object round-trips
        // as it was given.
        QCOMPARE(container.meta().proof, proof);
    }

    void countsChunks_data() {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("plain");
        QTest::addColumn<qint64>("chunks");
        QTest::newRow("empty") << qint64(0) << qint64(1048576) << qint64(1);
        // chunkCountFor gives ceil(length / plain) + 1: one byte in one-byte chunks is 1 + 1 = 2,
        // and 2500000 in 1 MiB chunks is 3 + 1 = 4.
        QTest::newRow("1 of 1") << qint64(1) << qint64(1) << qint64(2);
        QTest::newRow("exactly one chunk") << qint64(1048576) << qint64(1048576) << qint64(2);
        QTest::newRow("one byte over") << qint64(1048577) << qint64(1048576) << qint64(3);
        QTest::newRow("clip") << qint64(2500000) << qint64(1048576) << qint64(4);
        // ceil((2^63-1) / 2) is max / 2 + 1, plus one gives max / 2 + 2; the largest length must
        // be counted without overflow.
        QTest::newRow("largest length") << std::numeric_limits<qint64>::max() << qint64(2)
                                        << std::numeric_limits<qint64>::max() / 2 + 2;
    }
    void countsChunks() {
        QFETCH(qint64, length);
        QFETCH(qint64, plain);
        QFETCH(qint64, chunks);
        QCOMPARE(ProofContainer::chunkCountFor(length, plain), chunks);
    }

    void chunkCountRefusesOutOfDomain_data() {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("plain");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("negative length") << qint64(-1) << qint64(4) << "mediaLength"
                                         << "-1";
        QTest::newRow("P 0") << qint64(10) << qint64(0) << "plainChunkBytes"
                             << "0";
        // With both arguments out of range, the length is named, so it is checked before the chunk
        // size.
        QTest::newRow("both, length first") << qint64(-5) << qint64(-1) << "mediaLength"
                                            << "-5";
        // With one-byte chunks the largest length would need max + 1 chunks; the error names the
        // length and shows its value as text.
        QTest::newRow("count beyond 64 bits")
            << std::numeric_limits<qint64>::max() << qint64(1) << "mediaLength"
            << QString::number(std::numeric_limits<qint64>::max());
    }
    void chunkCountRefusesOutOfDomain() {
        QFETCH(qint64, length);
        QFETCH(qint64, plain);
        QFETCH(QString, name);
        QFETCH(QString, value);
        try {
            ProofContainer::chunkCountFor(length, plain);
            QFAIL("accepted");
        } catch (const InvalidArgumentError &error) {
            QCOMPARE(error.name(), name);
            QCOMPARE(error.value(), value);
        }
    }

    void encodesHeaderMetaAndBody() {
        const QByteArray body("\x00\x01\x02", 3);
        const ProofContainer container =
            ProofContainer::decode(containerBytes(1, sampleMeta(), body));
        const QByteArray encoded = container.encode();
        const QByteArray meta = container.meta().toCanonicalJson().toUtf8();
        // Encoding writes the header with the canonical meta's byte length, then that meta, then
        // the body exactly as decoded.
        QCOMPARE(encoded, headerBytes("QVNPROOF", 1, quint32(meta.size())) + meta + body);
    }

    void reencodingIsStable_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("v1, pretty meta") << containerBytes(
            1, QJsonDocument(SampleMeta().withProof(sampleProofRecord()).json()).toJson(), "b");
        QTest::newRow("v2, pretty meta")
            << containerBytes(2, QJsonDocument(SampleMeta().chunked(64).json()).toJson(), "frames");
        QTest::newRow("v1, defaults missing")
            << containerBytes(1, without(without(sampleMeta(), "cipher"), "v"), "b");
        const QStringList goldens =
            QDir(goldenDir()).entryList({"*.qvnproof"}, QDir::Files, QDir::Name);
        for (const QString &file : goldens)
            QTest::newRow(qPrintable(file)) << readFileOrDie(goldenDir() + "/" + file);
    }
    void reencodingIsStable() {
        QFETCH(QByteArray, bytes);
        // The first encode may rewrite the meta, e.g. pretty JSON or defaults left out; after that
        // one pass the bytes must not change again.
        const QByteArray once = ProofContainer::decode(bytes).encode();
        const ProofContainer again = ProofContainer::decode(once);
        QCOMPARE(again.encode(), once);
        // Re-encoding must also leave the body bytes as they were in the original input.
        QCOMPARE(again.body().toByteArray(), ProofContainer::decode(bytes).body().toByteArray());
    }

    void canonicalGoldenIsReencodedUnchanged() {
        const QByteArray bytes = readFileOrDie(goldenDir() + "/v2-clip-match.qvnproof");
        // This golden file is already in canonical form, so a single decode and encode must give
        // it back byte for byte.
        QCOMPARE(ProofContainer::decode(bytes).encode(), bytes);
    }

    void reencodingWritesDefaults() {
        QJsonObject meta = without(without(sampleMeta(), "v"), "cipher");
        meta.insert("kdf", without(meta.value("kdf").toObject(), "alg"));
        const QByteArray encoded = ProofContainer::decode(containerBytes(1, meta)).encode();
        // mid(14) skips the header, leaving only the meta JSON to inspect.
        const QJsonObject written = QJsonDocument::fromJson(encoded.mid(14)).object();
        QCOMPARE(written.value("v").toInt(), 1);
        QCOMPARE(written.value("cipher").toString(), QStringLiteral("aes-256-gcm"));
        QCOMPARE(written.value("kdf").toObject().value("alg").toString(),
                 QStringLiteral("pbkdf2-hmac-sha256"));
        // Defaults are written out explicitly, while absent chunking and proof are left out
        // entirely rather than written as null.
        QVERIFY(!written.contains("chunking"));
        QVERIFY(!written.contains("proof"));
    }

    void encodingRefusesVersionsTheMetaDoesNotFit() {
        const ProofContainerMeta v1Meta =
            ProofContainer::decode(containerBytes(1, sampleMeta())).meta();
        const ProofContainerMeta v2Meta =
            ProofContainer::decode(containerBytes(2, SampleMeta().chunked(8).json())).meta();
        const auto messageOf = [](const ProofContainer &container) {
            try {
                container.encode();
            } catch (const InvalidArgumentError &error) {
                return error.message();
            }
            return QStringLiteral("<encoded>");
        };
        // Encoding checks the version against the meta: header 2 needs chunking meta with v 2, and
        // header 3 is refused outright.
        QCOMPARE(messageOf(ProofContainer(v1Meta, {}, 2)),
                 QStringLiteral("Version 2 containers require chunking meta."));
        ProofContainerMeta v2WithV1 = v2Meta;
        v2WithV1.v = 1;
        QCOMPARE(messageOf(ProofContainer(v2WithV1, {}, 2)),
                 QStringLiteral("Version 2 containers require chunking meta."));
        QCOMPARE(messageOf(ProofContainer(v1Meta, {}, 3)),
                 QStringLiteral("Unsupported proof package version 3."));
        // A chunked meta under header 1 still encodes; the only encode-time refusals shown are the
        // ones above.
        QCOMPARE(messageOf(ProofContainer(v2Meta, {}, 1)), QStringLiteral("<encoded>"));
    }

    void encodingRefusesAnInvalidFingerprint() {
        const ProofContainer container =
            ProofContainer::decode(containerBytes(1, SampleMeta().withSha256("abc").json()));
        try {
            container.encode();
            QFAIL("encoded");
        } catch (const InvalidArgumentError &error) {
            QCOMPARE(error.name(), QStringLiteral("hex"));
        }
    }
};

QTEST_GUILESS_MAIN(TestProofContainer)
#include "tst_proof_container.moc"
