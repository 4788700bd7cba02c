/*
 * Checks canonicalizeJson, the deterministic serialiser whose output is hashed. Object members
 * that are null are dropped while nulls in arrays stay, keys sort by UTF-16 code units at every
 * depth, and no whitespace is written. Only integers within the signed 64-bit range are accepted,
 * and integral doubles are written as integers. Text escaping covers controls and lone surrogates.
 * Input arrives either as QJsonValue trees or as text through json::parseStrictJson, so both the
 * parser's number handling and the writer are exercised. sha256HexUtf8 is checked to hash UTF-8
 * and give lower-case hex.
 */
#include "verifier/base/errors.h"
#include "verifier/crypto/sha256.h"
#include "verifier/domain/json_value_reader.h"
#include "verifier/domain/proof/canonical_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace qvn;

namespace {

// Builds strings one code unit at a time, so lone, reversed or doubled surrogates can be made on
// purpose.
QString units(std::initializer_list<char16_t> codeUnits) {
    QString text;
    for (char16_t unit : codeUnits)
        text += QChar(unit);
    return text;
}

// Text goes through the strict parser first, so its number reading decides what reaches the
// serialiser.
QString canonicalOfJsonText(const QByteArray &json) {
    return canonicalizeJson(json::parseStrictJson(json));
}

} // namespace

class TestCanonicalJson : public QObject {
    Q_OBJECT
private slots:
    void serialisesParsedJson_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("canonical");
        // The null member vanishes, and "A" (0x41) sorts before "b" (0x62).
        QTest::newRow("null member dropped, rest sorted")
            << QByteArray(R"({"b":1,"a":null,"A":"x"})") << QStringLiteral(R"({"A":"x","b":1})");
        QTest::newRow("null kept in list")
            << QByteArray("[null, true, 0]") << QStringLiteral("[null,true,0]");
        // By code unit, B (0x42) comes before _ (0x5F), which comes before a (0x61), and a shorter
        // prefix comes before its extension.
        QTest::newRow("byte order of ASCII keys")
            << QByteArray(R"({"a":1,"B":2,"aa":3,"_":4})")
            << QStringLiteral(R"({"B":2,"_":4,"a":1,"aa":3})");
        // The nested null member x is dropped too, and maps inside arrays are sorted.
        QTest::newRow("nested maps sorted at every depth")
            << QByteArray(R"({"z":{"y":[{"b":1,"a":2}],"x":null},"m":false})")
            << QStringLiteral(R"({"m":false,"z":{"y":[{"a":2,"b":1}]}})");
        QTest::newRow("empty containers")
            << QByteArray(R"({"a":[],"b":{}})") << QStringLiteral(R"({"a":[],"b":{}})");
        // Dropping every null member leaves an empty map, which is still written.
        QTest::newRow("map of only nulls")
            << QByteArray(R"({"a":null,"b":null})") << QStringLiteral("{}");
        QTest::newRow("no whitespace") << QByteArray("{ \"a\" : [ 1 , 2 ] ,\n \"b\" : \"c d\" }")
                                       << QStringLiteral(R"({"a":[1,2],"b":"c d"})");
        // 3.0, 1e3 and -7.0 are integral, so they are written as 3, 1000 and -7.
        QTest::newRow("integral float from text") << QByteArray(R"({"n":3.0,"e":1e3,"m":-7.0})")
                                                  << QStringLiteral(R"({"e":1000,"m":-7,"n":3})");
        QTest::newRow("64-bit extremes")
            << QByteArray("[9223372036854775807,-9223372036854775808,-1]")
            << QStringLiteral("[9223372036854775807,-9223372036854775808,-1]");
        QTest::newRow("escapes from text") << QByteArray(R"(["\u0001\u001f\u007f\/é"])")
                                           << QStringLiteral("[\"\\u0001\\u001f\x7f/é\"]");
        QTest::newRow("manifest key order")
            << QByteArray(
                   R"({"v":1,"owner_address":"0xab","mime":"image/jpeg","media_sha256":"00","media_len":5,)"
                   R"("lower_bound":{"chain":"polygon","block_hash":"0x1","block":7},"device_key_class":"software",)"
                   R"("captured_at":"2024-03-05T07:08:09Z"})")
            << QStringLiteral(
                   R"({"captured_at":"2024-03-05T07:08:09Z","device_key_class":"software",)"
                   R"("lower_bound":{"block":7,"block_hash":"0x1","chain":"polygon"},"media_len":5,)"
                   R"("media_sha256":"00","mime":"image/jpeg","owner_address":"0xab","v":1})");
        // The "proof" map with only a null member becomes {}, keeping its key.
        QTest::newRow("meta key order")
            << QByteArray(R"({"v":2,"proof":{"x":null},"media":{"sha256":"s","mime":"m","len":1},)"
                          R"("kdf":{"salt_b64":"c2E=","iterations":1,"alg":"a"},"cipher":"c",)"
                          R"("chunking":{"plain_chunk_bytes":4,"nonce":"n","chunks":2,"aad":"d"}})")
            << QStringLiteral(
                   R"({"chunking":{"aad":"d","chunks":2,"nonce":"n","plain_chunk_bytes":4},"cipher":"c",)"
                   R"("kdf":{"alg":"a","iterations":1,"salt_b64":"c2E="},"media":{"len":1,"mime":"m","sha256":"s"},)"
                   R"("proof":{},"v":2})");
        // 2^53 + 1 cannot be held by a double, so this passes only if the parser keeps the integer
        // exact.
        QTest::newRow("literal 2^53 + 1 stays exact")
            << QByteArray("9007199254740993") << QStringLiteral("9007199254740993");
    }
    void serialisesParsedJson() {
        QFETCH(QByteArray, json);
        QFETCH(QString, canonical);
        QCOMPARE(canonicalOfJsonText(json), canonical);
    }

    void writesNumbers_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("integer") << QJsonValue(qint64(42)) << QStringLiteral("42");
        QTest::newRow("zero") << QJsonValue(0) << QStringLiteral("0");
        QTest::newRow("negative") << QJsonValue(qint64(-12)) << QStringLiteral("-12");
        QTest::newRow("int64 min") << QJsonValue(std::numeric_limits<qint64>::min())
                                   << QStringLiteral("-9223372036854775808");
        QTest::newRow("3.0") << QJsonValue(3.0) << QStringLiteral("3");
        QTest::newRow("-7.0") << QJsonValue(-7.0) << QStringLiteral("-7");
        // Negative zero is written without a sign.
        QTest::newRow("-0.0") << QJsonValue(-0.0) << QStringLiteral("0");
        // -2^63 is exactly representable and equals qint64's minimum, so it is accepted.
        QTest::newRow("-2^63 as double")
            << QJsonValue(-9223372036854775808.0) << QStringLiteral("-9223372036854775808");
        // 2^63 − 1024, the largest double below 2^63, is still in range.
        QTest::newRow("largest double below 2^63")
            << QJsonValue(9223372036854774784.0) << QStringLiteral("9223372036854774784");
        QTest::newRow("true") << QJsonValue(true) << QStringLiteral("true");
        QTest::newRow("false") << QJsonValue(false) << QStringLiteral("false");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QStringLiteral("null");
    }
    void writesNumbers() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, canonical);
        QCOMPARE(canonicalizeJson(value), canonical);
    }

    void refusesNonIntegers_data() {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("message");
        // Values appear in shortest double form, so 2^63 shows as 9223372036854776000 and 1e300 as
        // 1e+300.
        const QString integersOnly = QStringLiteral("Canonical JSON only accepts integers, got ");
        const QString outOfRange = QStringLiteral(
            "Canonical JSON only accepts integers within the signed 64-bit range, got ");
        QTest::newRow("2.5") << 2.5 << integersOnly + "2.5";
        QTest::newRow("-0.1") << -0.1 << integersOnly + "-0.1";
        // NaN gets the integers-only message, while the infinities below count as out of range.
        QTest::newRow("NaN") << std::nan("") << integersOnly + "nan";
        // 2^63 is integral but one past qint64's maximum.
        QTest::newRow("2^63") << 9223372036854775808.0 << outOfRange + "9223372036854776000";
        QTest::newRow("-2^64") << -18446744073709551616.0 << outOfRange + "-18446744073709552000";
        QTest::newRow("1e300") << 1e300 << outOfRange + "1e+300";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << outOfRange + "inf";
        QTest::newRow("-infinity")
            << -std::numeric_limits<double>::infinity() << outOfRange + "-inf";
    }
    void refusesNonIntegers() {
        QFETCH(double, number);
        QFETCH(QString, message);
        // Nested, so that the failure is seen to leave from any depth.
        const QJsonObject tree{{"outer", QJsonArray{1, QJsonObject{{"n", number}}}}};
        try {
            canonicalizeJson(tree);
            QFAIL("no error raised");
        } catch (const InvalidArgumentError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void refusesNumbersBeyond64BitsFromText() {
        // 1e19 and int64 max + 1 exceed the range, and 0.5 is not an integer.
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError, canonicalOfJsonText("[1e19]"));
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError,
                                 canonicalOfJsonText("[9223372036854775808]"));
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentError, canonicalOfJsonText("[0.5]"));
        // Read as the double -2^63, which is in range.
        QCOMPARE(canonicalOfJsonText("[-9223372036854775809]"),
                 QStringLiteral("[-9223372036854775808]"));
    }

    void refusesUndefined() {
        try {
            // An undefined value is refused, with its type named in the message.
            canonicalizeJson(QJsonValue(QJsonValue::Undefined));
            QFAIL("no error raised");
        } catch (const InvalidArgumentError &error) {
            QCOMPARE(error.message(), QStringLiteral("Unsupported canonical JSON type: undefined"));
        }
    }

    void escapesText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("literal");
        // Tab becomes \t and the quote becomes \", while é passes unchanged.
        QTest::newRow("tab, quote, accented e")
            << QStringLiteral("a\t\"é") << QStringLiteral("\"a\\t\\\"é\"");
        // These six characters use their two-character escapes.
        QTest::newRow("short escapes") << units({0x08, 0x09, 0x0A, 0x0C, 0x0D, u'\\'})
                                       << QStringLiteral("\"\\b\\t\\n\\f\\r\\\\\"");
        QTest::newRow("other controls")
            << units({0x00, 0x01, 0x0B, 0x1A, 0x1F})
            << QStringLiteral("\"\\u0000\\u0001\\u000b\\u001a\\u001f\"");
        QTest::newRow("solidus, DEL, non-ASCII unchanged")
            << units({u'/', 0x7F, 0x20, 0xFF61, 0x4E2D})
            << QString("\"" + units({u'/', 0x7F, 0x20, 0xFF61, 0x4E2D}) + "\"");
        // A lead followed by a trail is valid UTF-16 and is kept raw.
        QTest::newRow("well-formed pair unchanged")
            << units({0xD83D, 0xDE00}) << QString("\"" + units({0xD83D, 0xDE00}) + "\"");
        // A surrogate without its partner is escaped in lower-case hex.
        QTest::newRow("lone trailing surrogate")
            << units({u'a', 0xDC00}) << QStringLiteral("\"a\\udc00\"");
        QTest::newRow("lone leading surrogate at end")
            << units({0xD83D}) << QStringLiteral("\"\\ud83d\"");
        QTest::newRow("leading surrogate before non-surrogate")
            << units({0xDBFF, u'x'}) << QStringLiteral("\"\\udbffx\"");
        // A trail before a lead pairs with nothing, so both are escaped.
        QTest::newRow("reversed pair")
            << units({0xDE00, 0xD83D}) << QStringLiteral("\"\\ude00\\ud83d\"");
        // The first lead is followed by another lead, so it alone is escaped and the valid pair
        // after it stays raw.
        QTest::newRow("two leads then a trail")
            << units({0xD800, 0xD83D, 0xDE00})
            << QString("\"\\ud800" + units({0xD83D, 0xDE00}) + "\"");
        // A null QString is written as an empty literal.
        QTest::newRow("empty") << QString() << QStringLiteral("\"\"");
    }
    void escapesText() {
        QFETCH(QString, text);
        QFETCH(QString, literal);
        QCOMPARE(canonicalizeJson(text), literal);
        // Keys follow the same table.
        QCOMPARE(canonicalizeJson(QJsonObject{{text, 1}}), "{" + literal + ":1}");
    }

    void sortsKeysByUtf16CodeUnits() {
        // U+FF61 sorts after U+1F600 (surrogates D83D DE00), although its code point is smaller.
        const QString halfwidth = units({0xFF61});
        const QString emoji = units({0xD83D, 0xDE00});
        const QJsonObject map{
            {halfwidth, 1}, {emoji, 2}, {QStringLiteral("z"), 3}, {QStringLiteral("é"), 4}};
        // Expected order by code unit: z (0x7A), é (0xE9), D83D..., then FF61.
        const QString expected = "{\"z\":3,\"é\":4,\"" + emoji + "\":2,\"" + halfwidth + "\":1}";
        QCOMPARE(canonicalizeJson(map), expected);
        QVERIFY(emoji < halfwidth); // QString compares code units too
    }

    void prefixKeySortsFirst() {
        // The empty key sorts first, then "a" before "ab".
        QCOMPARE(canonicalizeJson(QJsonObject{{"ab", 1}, {"a", 2}, {"", 3}}),
                 QStringLiteral(R"({"":3,"a":2,"ab":1})"));
    }

    void hashIsLowerCaseHexOfUtf8() {
        // Output is lower-case hex with no prefix.
        QCOMPARE(
            sha256HexUtf8(QString()),
            QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
        QCOMPARE(
            sha256HexUtf8(QStringLiteral("abc")),
            QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        // Non-ASCII reaches the hash as its UTF-8 bytes: U+00E9 is C3 A9.
        QCOMPARE(sha256HexUtf8(QStringLiteral("é")), Sha256::hexDigest("\xC3\xA9"));
    }
};

// Runs the canonical JSON tests without a GUI event loop.
QTEST_GUILESS_MAIN(TestCanonicalJson)
#include "tst_canonical_json.moc"
