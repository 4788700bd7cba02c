/*
 * Tests StandardMethodCodec, which turns a MethodCall into bytes and back, and does the same for
 * reply envelopes. A notImplemented result is an absent reply rather than any bytes. Round trips
 * check that text, maps and lists survive exactly, including empty values, empty keys, non-Latin
 * text and repeated list items. Fixed byte strings pin the wire layout. The reject tables feed
 * hand-made bad inputs, and each of them must throw CodecError rather than decode to some value.
 */
#include "toolkit/method_printing.h"
#include "toolkit/standard_method_codec.h"

#include <QtTest>

using namespace qvn::toolkit;

namespace {

QByteArray hex(const char *digits) {
    return QByteArray::fromHex(digits);
}

// Holds an empty key with an empty value, plus characters beyond ASCII and one outside the basic
// plane, so round trips cover multibyte UTF-8 and surrogate pairs.
TextMap sampleMap() {
    return {{QStringLiteral("suggestedName"), QStringLiteral("photo.jpg")},
            {QString(), QString()},
            {QStringLiteral("\u00e9t\u00e9"), QStringLiteral("\U0001F600")}};
}

} // namespace

class TestStandardMethodCodec : public QObject {
    Q_OBJECT
private slots:
    void roundTripsMethodCalls_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<MethodValue>("argument");
        QTest::newRow("no argument") << "pendingOpenPath" << MethodValue();
        QTest::newRow("text") << "openProofPath"
                              << MethodValue(QStringLiteral("/tmp/a b.qvnproof"));
        QTest::newRow("empty text") << "openProofPath" << MethodValue(QString());
        // A leading byte order mark must survive decoding and must not be stripped.
        QTest::newRow("byte order mark first") << "x" << MethodValue(QStringLiteral("\ufeffkept"));
        QTest::newRow("empty map") << "chooseSavePath" << MethodValue(TextMap());
        QTest::newRow("map") << "chooseSavePath" << MethodValue(sampleMap());
        // An empty method name is legal and must round trip.
        QTest::newRow("empty method name") << "" << MethodValue(QStringLiteral("x"));
        QTest::newRow("empty list") << "openProofPaths" << MethodValue(TextList());
        QTest::newRow("list in order, repeats kept")
            << "openProofPaths"
            << MethodValue(TextList{QStringLiteral("/b"), QString(), QStringLiteral("/a"),
                                    QStringLiteral("/b")});
    }
    void roundTripsMethodCalls() {
        QFETCH(QString, method);
        QFETCH(MethodValue, argument);
        const MethodCall call{method, argument};
        QCOMPARE(StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call)),
                 call);
    }

    void roundTripsReplies_data() {
        QTest::addColumn<MethodResult>("result");
        QTest::newRow("none") << MethodResult::fromValue({});
        QTest::newRow("text") << MethodResult::fromValue(QStringLiteral("/tmp/x"));
        QTest::newRow("map") << MethodResult::fromValue(sampleMap());
        QTest::newRow("error") << MethodResult::fromError(QStringLiteral("notImplemented"));
        QTest::newRow("error with details") << MethodResult::fromError(
            QStringLiteral("io"), QStringLiteral("Disk full."), MethodValue(sampleMap()));
    }
    void roundTripsReplies() {
        QFETCH(MethodResult, result);
        // Each of these rows must encode to present bytes, since only notImplemented maps to
        // nullopt.
        const std::optional<QByteArray> bytes = StandardMethodCodec::encodeEnvelope(result);
        QVERIFY(bytes.has_value());
        QCOMPARE(StandardMethodCodec::decodeEnvelope(bytes), result);
    }

    void notImplementedIsTheAbsentReply() {
        // The absent reply and notImplemented map to each other in both directions.
        QCOMPARE(StandardMethodCodec::encodeEnvelope(MethodResult::notImplemented()), std::nullopt);
        QVERIFY(StandardMethodCodec::decodeEnvelope(std::nullopt).isNotImplemented());
    }

    // Both deliverables must agree on these bytes.
    void writesThePinnedLayout() {
        QCOMPARE(
            StandardMethodCodec::encodeMethodCall({QStringLiteral("ab"), QStringLiteral("\u00e9")}),
            hex("00000002 6162 01 00000002 c3a9"));
        QCOMPARE(StandardMethodCodec::encodeMethodCall(
                     {QStringLiteral("m"), TextMap{{QStringLiteral("k"), QStringLiteral("v")}}}),
                 hex("00000001 6d 02 00000001 00000001 6b 00000001 76"));
        QCOMPARE(StandardMethodCodec::encodeEnvelope(MethodResult::fromValue({})), hex("00 00"));
        QCOMPARE(StandardMethodCodec::encodeEnvelope(
                     MethodResult::fromError(QStringLiteral("c"), QStringLiteral("m"))),
                 hex("01 00000001 63 00000001 6d 00"));
    }

    void rejectsMalformedCalls_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("partial length") << hex("0000");
        QTest::newRow("name cut short") << hex("00000005 6162");
        QTest::newRow("argument missing") << hex("00000001 6d");
        QTest::newRow("unknown tag") << hex("00000001 6d 07");
        QTest::newRow("text cut short") << hex("00000001 6d 01 00000004 6162");
        // Lengths and counts far larger than the bytes that follow must be rejected as malformed.
        QTest::newRow("huge text length") << hex("00000001 6d 01 ffffffff 6162");
        QTest::newRow("huge name length") << hex("ffffffff 6d 00");
        QTest::newRow("huge map count") << hex("00000001 6d 02 ffffffff 00000000 00000000");
        QTest::newRow("map count beyond entries")
            << hex("00000001 6d 02 00000002 00000000 00000000");
        QTest::newRow("map value missing") << hex("00000001 6d 02 00000001 00000001 6b");
        // Repeated map keys are rejected, so one entry can never silently overwrite another.
        QTest::newRow("duplicate map key")
            << hex("00000001 6d 02 00000002 00000001 6b 00000000 00000001 6b 00000000");
        QTest::newRow("huge list count") << hex("00000001 6d 03 ffffffff 00000000");
        QTest::newRow("list item missing") << hex("00000001 6d 03 00000002 00000001 6b");
        // Invalid UTF-8 forms are rejected rather than replaced, whether they appear in an
        // argument or in the method name.
        QTest::newRow("overlong UTF-8") << hex("00000001 6d 01 00000002 c0af");
        QTest::newRow("encoded surrogate") << hex("00000001 6d 01 00000003 eda080");
        QTest::newRow("truncated UTF-8 sequence") << hex("00000001 6d 01 00000002 e282");
        QTest::newRow("invalid UTF-8 in name") << hex("00000001 ff 00");
        // Bytes left over after a complete call are an error too.
        QTest::newRow("trailing byte") << hex("00000001 6d 00 00");
    }
    void rejectsMalformedCalls() {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardMethodCodec::decodeMethodCall(bytes));
    }

    void rejectsMalformedReplies_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Present but empty bytes are malformed, unlike the absent reply, which means
        // notImplemented.
        QTest::newRow("empty but present") << QByteArray();
        QTest::newRow("unknown envelope") << hex("02 00");
        QTest::newRow("success without value") << hex("00");
        QTest::newRow("error without message") << hex("01 00000001 63");
        QTest::newRow("error without details") << hex("01 00000001 63 00000000");
        QTest::newRow("huge code length") << hex("01 fffffff0 63");
        QTest::newRow("trailing byte") << hex("00 00 00");
    }
    void rejectsMalformedReplies() {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardMethodCodec::decodeEnvelope(bytes));
    }

    // Every proper prefix of a valid message is malformed.
    void rejectsEveryTruncation() {
        const QByteArray call = StandardMethodCodec::encodeMethodCall(
            {QStringLiteral("chooseSavePath"), MethodValue(sampleMap())});
        const QByteArray reply = *StandardMethodCodec::encodeEnvelope(MethodResult::fromError(
            QStringLiteral("c"), QStringLiteral("m"), MethodValue(sampleMap())));
        // Decoding is tried at every length from 0 up to one byte short of the full message, so
        // each length field and each field boundary must detect truncation. The reply carries map
        // details, so every part of the envelope is covered.
        for (qsizetype size = 0; size < call.size(); ++size)
            QVERIFY_THROWS_EXCEPTION(CodecError,
                                     StandardMethodCodec::decodeMethodCall(call.first(size)));
        for (qsizetype size = 0; size < reply.size(); ++size)
            QVERIFY_THROWS_EXCEPTION(CodecError,
                                     StandardMethodCodec::decodeEnvelope(reply.first(size)));
    }
};

QTEST_GUILESS_MAIN(TestStandardMethodCodec)
#include "tst_standard_method_codec.moc"
