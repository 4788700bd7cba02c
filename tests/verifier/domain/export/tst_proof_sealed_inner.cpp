/*
 * Tests ProofSealedInner::decode on hand-built envelopes. Each envelope is a four-byte big-endian
 * length, that many bytes of JSON metadata, and then the media bytes. Data rows fix the exact
 * FormatError message for short or non-object input and expect TypeMismatchError for wrongly typed
 * string fields. Other rows expect bad GPS values to clear both coordinates without failing. The
 * remaining cases check which fields are extracted and that the media refers to the input buffer.
 */
#include "verifier/base/errors.h"
#include "verifier/domain/export/proof_sealed_inner.h"

#include <QtEndian>
#include <QtTest>

using namespace qvn;

namespace {

// The length prefix is meta.size() plus extraLength, so a positive extraLength declares more
// metadata than is present. For example, meta "{}" with extraLength 1 gives header 00000003
// followed by only two bytes, which the rows expect to be reported as a truncated header.
QByteArray envelope(const QByteArray &meta, const QByteArray &media = {}, qint64 extraLength = 0) {
    QByteArray length(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(meta.size() + extraLength), length.data());
    return length + meta + media;
}

} // namespace

class TestProofSealedInner : public QObject {
    Q_OBJECT

private slots:
    void formatErrors_data();
    void formatErrors();
    void emptyObjectDecodes();
    void fieldsAndMediaView();
    void typeMismatches_data();
    void typeMismatches();
    void gpsNeverFails_data();
    void gpsNeverFails();
};

void TestProofSealedInner::formatErrors_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // Fewer than four bytes cannot hold the length prefix, so these rows get the envelope-level
    // message rather than the header one.
    QTest::newRow("3 bytes") << QByteArray(3, '\0') << "Sealed inner envelope is truncated.";
    QTest::newRow("empty") << QByteArray() << "Sealed inner envelope is truncated.";
    QTest::newRow("length one too long")
        << envelope("{}", {}, 1) << "Sealed inner envelope header is truncated.";
    // Header ffffffff declares far more metadata than the two bytes that follow, and it is
    // expected to fail the same way as the off-by-one row.
    QTest::newRow("huge length") << QByteArray::fromHex("ffffffff7b7d")
                                 << "Sealed inner envelope header is truncated.";
    // Valid JSON that is not an object (array, string or null) shares one message.
    QTest::newRow("array") << envelope("[]") << "Sealed inner meta is not an object.";
    QTest::newRow("text") << envelope("\"title\"") << "Sealed inner meta is not an object.";
    QTest::newRow("null") << envelope("null") << "Sealed inner meta is not an object.";
}

void TestProofSealedInner::formatErrors() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        ProofSealedInner::decode(bytes);
        // Reached only if decode returns without throwing.
        QFAIL("decoding succeeded");
    } catch (const FormatError &error) {
        QCOMPARE(error.message(), message);
    }
}

void TestProofSealedInner::emptyObjectDecodes() {
    // Header 00000002 covers exactly the two bytes of "{}" and nothing follows, so the media is
    // empty and both optional coordinates stay unset.
    const ProofSealedInner inner = ProofSealedInner::decode(QByteArray::fromHex("00000002") + "{}");
    QVERIFY(inner.title.isEmpty());
    QVERIFY(inner.description.isEmpty());
    QVERIFY(inner.mediaBytes.isEmpty());
    QVERIFY(!inner.gpsLatitude && !inner.gpsLongitude);

    // Empty metadata, malformed JSON and malformed UTF-8 fail with the decoder's message.
    QVERIFY_THROWS_EXCEPTION(FormatError, ProofSealedInner::decode(QByteArray(4, '\0')));
    // The header counts all of the cut-off JSON, so this fails at JSON parsing, not at truncation.
    QVERIFY_THROWS_EXCEPTION(FormatError, ProofSealedInner::decode(envelope("{\"title\":")));
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             ProofSealedInner::decode(envelope("{\"title\":\"\xc3\x28\"}")));
}

void TestProofSealedInner::fieldsAndMediaView() {
    // The explicit length 8 keeps the leading NUL byte and the trailing 0xff in the media.
    const QByteArray media("\x00\x01media\xff", 8);
    const QByteArray bytes =
        envelope(R"({"title":"Caf\u00e9","description":"At dawn","download_name":"x.jpg",)"
                 R"("gps_latitude":" 48.858370 ","gps_longitude":"2.294481","other":[1]})",
                 media);
    // Extra keys such as "other" are accepted without affecting the result.
    const ProofSealedInner inner = ProofSealedInner::decode(bytes);
    QCOMPARE(inner.title, QStringLiteral("Caf\u00e9"));
    QCOMPARE(inner.description, QStringLiteral("At dawn"));
    // The spaces around the latitude are expected to be trimmed. Both values carry six decimals,
    // which the gpsNeverFails rows show is required.
    QCOMPARE(inner.gpsLatitude, std::optional<QString>(QStringLiteral("48.858370")));
    QCOMPARE(inner.gpsLongitude, std::optional<QString>(QStringLiteral("2.294481")));
    QCOMPARE(inner.mediaBytes.view(), QByteArrayView(media));
    QCOMPARE(inner.mediaBytes.owner().constData(), bytes.constData()); // a view, not a copy

    const ProofSealedInner nulls = ProofSealedInner::decode(
        envelope(R"({"title":null,"description":null,"download_name":null})", "m"));
    QVERIFY(nulls.title.isEmpty() && nulls.description.isEmpty());
    QCOMPARE(nulls.mediaBytes.toByteArray(), QByteArray("m"));
}

void TestProofSealedInner::typeMismatches_data() {
    QTest::addColumn<QByteArray>("meta");
    QTest::newRow("title number") << QByteArray(R"({"title":5})");
    QTest::newRow("description object") << QByteArray(R"({"description":{}})");
    QTest::newRow("download_name bool") << QByteArray(R"({"download_name":true})");
}

void TestProofSealedInner::typeMismatches() {
    QFETCH(QByteArray, meta);
    QVERIFY_THROWS_EXCEPTION(TypeMismatchError, ProofSealedInner::decode(envelope(meta)));
}

// Each row breaks one GPS rule: not a string, null, missing, five decimals, or latitude 91.
// Decoding is still expected to succeed with both coordinates cleared, never just one.
void TestProofSealedInner::gpsNeverFails_data() {
    QTest::addColumn<QByteArray>("meta");
    QTest::newRow("latitude number")
        << QByteArray(R"({"gps_latitude":48.85837,"gps_longitude":"2.294481"})");
    QTest::newRow("longitude null")
        << QByteArray(R"({"gps_latitude":"48.858370","gps_longitude":null})");
    QTest::newRow("longitude missing") << QByteArray(R"({"gps_latitude":"48.858370"})");
    QTest::newRow("five decimals")
        << QByteArray(R"({"gps_latitude":"48.85837","gps_longitude":"2.294481"})");
    QTest::newRow("out of range") << QByteArray(
        R"({"gps_latitude":"91.000000","gps_longitude":"2.294481"})");
}

void TestProofSealedInner::gpsNeverFails() {
    QFETCH(QByteArray, meta);
    // Media after the meta is still returned, so a rejected coordinate pair does not disturb the
    // rest of the decode.
    const ProofSealedInner inner = ProofSealedInner::decode(envelope(meta, "media"));
    QVERIFY(!inner.gpsLatitude && !inner.gpsLongitude);
    QCOMPARE(inner.mediaBytes.toByteArray(), QByteArray("media"));
}

QTEST_GUILESS_MAIN(TestProofSealedInner)
#include "tst_proof_sealed_inner.moc"
