// The version-2 layout (nonces, authenticated data, chunk spans) and the rules of the
// sealed metadata.

#include "proof_v2_codec_fixture.h"

#include "verifier/base/errors.h"
#include "verifier/domain/export/rolling_sha256.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Writes the value most significant byte first into four bytes, so 258 becomes 00 00 01 02.
QByteArray bigEndian32(quint32 value) {
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// The eight-byte counterpart of bigEndian32, used for the chunk offset field.
QByteArray bigEndian64(quint64 value) {
    char bytes[8];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 8);
}

// The authenticated data written out field by field, independently of aadFor.
QByteArray expectedAad(quint32 index, quint32 count, char kind, quint64 offset, quint32 length,
                       const QByteArray &metaDigest) {
    // The fields follow each other with no separators: eight bytes of tag text, a two-byte version
    // (2), index, count, one kind byte, offset, length, then the digest. With a 32-byte digest
    // that is 8+2+4+4+1+8+4+32 = 63 bytes. The parameters run index, count, kind, offset, length,
    // digest, an order that differs from aadFor's.
    return QByteArray("QVNPROOF") + QByteArray("\x00\x02", 2) + bigEndian32(index) +
           bigEndian32(count) + QByteArray(1, kind) + bigEndian64(offset) + bigEndian32(length) +
           metaDigest;
}

} // namespace

// Pins the byte layout of version-2 sealing (nonces, authenticated data, chunk frames) and the
// reading rules for the sealed metadata JSON.
class TestProofV2CodecFormat : public QObject {
    Q_OBJECT

private slots:
    // --- layout -------------------------------------------------------------

    void counterNonces() {
        // Nonces are 12 bytes holding the chunk counter big-endian in the low bytes: 1 sets only
        // the last byte, and 258 = 0x0102 ends in 01 02.
        QCOMPARE(ProofV2Codec::counterNonce(0), QByteArray(12, '\0'));
        QCOMPARE(ProofV2Codec::counterNonce(1), QByteArray(11, '\0') + '\x01');
        QCOMPARE(ProofV2Codec::counterNonce(258), QByteArray(10, '\0') + QByteArray("\x01\x02", 2));
    }

    void aadLayout() {
        const QByteArray digest = QCryptographicHash::hash("meta", QCryptographicHash::Sha256);
        // aadFor takes count, index, kind, digest, length, offset. Index 0 with kind 0 is how the
        // leading chunk is bound, while media chunks use kind 1, as in mediaChunkSpans.
        QCOMPARE(ProofV2Codec::aadFor(3, 0, 0, digest, 200, 0),
                 expectedAad(0, 3, 0, 0, 200, digest));
        QCOMPARE(ProofV2Codec::aadFor(3, 2, 1, digest, 1000, 1048576),
                 expectedAad(2, 3, 1, 1048576, 1000, digest));
        // 8+2+4+4+1+8+4 bytes of fields plus the 32-byte digest.
        QCOMPARE(ProofV2Codec::aadFor(3, 2, 1, digest, 1000, 1048576).size(), 63);
    }

    void aadRejectsDigestOfWrongLength() {
        try {
            // A digest one byte short of SHA-256 size must be refused with InvalidArgumentError
            // rather than being folded into the data.
            ProofV2Codec::aadFor(3, 0, 0, QByteArray(31, 'a'), 200, 0);
            QFAIL("no failure");
        } catch (const InvalidArgumentError &error) {
            QCOMPARE(error.message(), QStringLiteral("meta SHA-256 must be 32 bytes."));
        }
    }

    // 2,500,000 bytes in chunks of 1 MiB: three media chunks at the offsets and
    // with the spans below, each bound to them by its authenticated data.
    void mediaChunkSpans() {
        // The last span is 2,500,000 − 2 × 1,048,576 = 402,848 bytes.
        const SealedV2 sealed = sealV2(media(2500000));
        const QByteArray digest =
            QCryptographicHash::hash(sealed.metaBytes, QCryptographicHash::Sha256);
        const quint64 offsets[] = {0, 1048576, 2097152};
        const quint32 spans[] = {1048576, 1048576, 402848};
        // The header is 14 bytes and the plain metadata follows it. Each chunk frame after that is
        // its plaintext length plus 32 bytes, and it starts with that length as a big-endian u32.
        qsizetype at = 14 + sealed.metaBytes.size();
        // Skips the leading chunk, reading its length from its own prefix.
        at += 32 + qFromBigEndian<quint32>(sealed.bytes.constData() + at); // chunk 0
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(qFromBigEndian<quint32>(sealed.bytes.constData() + at), spans[i]);
            // The count is 4 because the leading chunk plus three media chunks are sealed. Media
            // chunks take indices 1 to 3.
            const QByteArray aad = expectedAad(quint32(i + 1), 4, 1, offsets[i], spans[i], digest);
            QCOMPARE(ProofV2Codec::aadFor(4, i + 1, 1, digest, spans[i], qint64(offsets[i])), aad);
            at += 32 + spans[i];
        }
        // The frames must end exactly at the end of the sealed bytes, with no trailing data.
        QCOMPARE(at, sealed.bytes.size());
        QCOMPARE(
            *ProofV2Codec::unlock(sealed.key, std::nullopt, sealed.bytes, std::nullopt).mediaBytes,
            sealed.media);
    }

    // With no input, close() must give the lower-case hex digest of empty input, as
    // QCryptographicHash::toHex writes it.
    void rollingDigestOfNothingIsEmptyInput() {
        RollingSha256 hash;
        QCOMPARE(
            hash.close(),
            QString::fromLatin1(QCryptographicHash::hash({}, QCryptographicHash::Sha256).toHex()));
    }

    // --- sealed metadata ----------------------------------------------------

    void sealedMetadataDefaults() {
        // Explicit nulls count as absent: texts become empty and the download name takes its
        // default.
        const InnerMeta inner =
            decodeInnerMeta(R"({"title":null,"description":null,"download_name":null})");
        QCOMPARE(inner.title, QString());
        QCOMPARE(inner.description, QString());
        QCOMPARE(inner.downloadName, QStringLiteral("quorvanecam_media.bin"));
        // The download name is kept as written, with spaces and case intact, unlike the GPS
        // values, which are trimmed.
        QCOMPARE(decodeInnerMeta(R"({"download_name":" My Clip.MP4 "})").downloadName,
                 QStringLiteral(" My Clip.MP4 "));
    }

    // Each row puts a non-string where one of the three text fields is read.
    void sealedMetadataTextsMustBeText_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("title") << QByteArray(R"({"title":1})");
        QTest::newRow("description") << QByteArray(R"({"description":[]})");
        QTest::newRow("download name") << QByteArray(R"({"download_name":false})");
    }
    void sealedMetadataTextsMustBeText() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(TypeMismatchError, decodeInnerMeta(json));
    }

    void gpsRules_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("latitude"); // empty: no position
        QTest::addColumn<QString>("longitude");
        // The surrounding spaces are trimmed, and the value must have six decimals.
        QTest::newRow("valid, trimmed")
            << QByteArray(R"({"gps_latitude":" 48.858370 ","gps_longitude":"2.294481"})")
            << "48.858370"
            << "2.294481";
        // The range limits are inclusive.
        QTest::newRow("bounds")
            << QByteArray(R"({"gps_latitude":"-90.000000","gps_longitude":"180.000000"})")
            << "-90.000000"
            << "180.000000";
        // Five decimals do not raise an error; the position is dropped.
        QTest::newRow("five decimals")
            << QByteArray(R"({"gps_latitude":"48.85837","gps_longitude":"2.294481"})") << ""
            << "";
        QTest::newRow("beyond 90")
            << QByteArray(R"({"gps_latitude":"90.000001","gps_longitude":"2.294481"})") << ""
            << "";
        // A latitude without a longitude gives no position at all.
        QTest::newRow("latitude alone") << QByteArray(R"({"gps_latitude":"48.858370"})") << ""
                                        << "";
        // JSON numbers are quietly dropped here, whereas mistyped text fields raise
        // TypeMismatchError.
        QTest::newRow("numbers") << QByteArray(
                                        R"({"gps_latitude":48.85837,"gps_longitude":2.294481})")
                                 << ""
                                 << "";
    }
    void gpsRules() {
        QFETCH(QByteArray, json);
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        const InnerMeta inner = decodeInnerMeta(json);
        QCOMPARE(inner.gpsLatitude.value_or(QString()), latitude);
        QCOMPARE(inner.gpsLongitude.value_or(QString()), longitude);
        // The optional must be empty exactly when no position is expected, not merely hold an
        // empty string.
        QCOMPARE(inner.gpsLatitude.has_value(), !latitude.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProofV2CodecFormat)
#include "tst_proof_v2_codec_format.moc"
