/*
 * Tests the strict JSON check (`findStrictJsonError`) against Qt's lenient parser through
 * `parseStrictJson`. Accepted rows cover edge cases that must still pass: empty containers, number
 * forms, escapes, lone surrogate escapes, distinct keys and nesting up to `maxNestingDepth`.
 * Refused rows fix both the reason and the byte offset of each fault. The messages thrown by
 * `parseStrictJson` are compared with Qt's own: when Qt alone would refuse, its "Invalid JSON:
 * ..." wording is kept, and when Qt would accept, the strict reason and offset are used. The last
 * tests show duplicate keys being refused through package inspection and sealed-metadata
 * unlocking.
 */
#include "support/package_writer.h"
#include "support/unlock_outcome.h"
#include "support/v1_package_sealer.h"
#include "verifier/base/errors.h"
#include "verifier/domain/export/proof_package_restorer.h"
#include "verifier/domain/json_value_reader.h"
#include "verifier/domain/strict_json_validator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace qvn;

namespace {

// The message parseStrictJson gives for the text, or "<parsed>".
QString parseMessage(const QByteArray &text) {
    // Only `FormatError` is caught, so any other exception type escapes and fails the calling
    // test.
    try {
        json::parseStrictJson(text);
    } catch (const FormatError &error) {
        return error.message();
    }
    return QStringLiteral("<parsed>");
}

// True when Qt's lenient parser alone reads the text as one value.
bool qtAccepts(const QByteArray &text) {
    QJsonParseError error{};
    // Wrapping the text in brackets lets a bare scalar be read as an array element. Requiring
    // exactly one element rejects texts such as "1,2", which Qt would read as two elements.
    const QJsonDocument document = QJsonDocument::fromJson('[' + text + ']', &error);
    return error.error == QJsonParseError::NoError && document.array().size() == 1;
}

QByteArray repeated(const QByteArray &part, int times) {
    return part.repeated(times);
}

// For example, a depth of 2 gives "[[]]".
QByteArray nestedArrays(int depth) {
    return repeated("[", depth) + repeated("]", depth);
}

// Each level adds the 5 bytes of `{"a":`, so level n opens at byte 5*(n-1). For example, a depth
// of 2 gives `{"a":{"a":1}}`.
QByteArray nestedObjects(int depth) {
    return repeated("{\"a\":", depth) + "1" + repeated("}", depth);
}

} // namespace

class TestStrictJson : public QObject {
    Q_OBJECT

private slots:
    // Every row must pass the strict check with no error and also parse without throwing.
    void accepts_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("empty array") << QByteArray("[]");
        QTest::newRow("nested empties") << QByteArray(R"([{},[],{"a":[{}],"b":{"c":{}}},[[]]])");
        QTest::newRow("whitespace of all four kinds")
            << QByteArray(" \t\r\n{ \"a\" :\t[ 1 ,2 ] }\n");
        QTest::newRow("literals") << QByteArray("[true,false,null]");
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("minus zero") << QByteArray("-0");
        QTest::newRow("minus zero point zero") << QByteArray("-0.0");
        QTest::newRow("1E+2") << QByteArray("1E+2");
        QTest::newRow("1e-2") << QByteArray("1e-2");
        QTest::newRow("0e0") << QByteArray("0e0");
        QTest::newRow("fraction and exponent") << QByteArray("-1.25E-3");
        QTest::newRow("64-bit maximum") << QByteArray("9223372036854775807");
        QTest::newRow("all short escapes") << QByteArray("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"");
        QTest::newRow("escaped surrogate pair") << QByteArray(R"("\uD83D\uDE00")");
        QTest::newRow("lower-case hex pair") << QByteArray(R"("\ud83d\ude00")");
        QTest::newRow("escaped NUL") << QByteArray(R"("\u0000")");
        QTest::newRow("raw DEL") << QByteArray("\"\x7f\"");
        QTest::newRow("raw four-byte character") << QByteArray("\"\xF0\x9F\x98\x80\"");
        // An é written precomposed and as e plus a combining accent are different code point
        // sequences, so no normalization may merge them into a duplicate.
        QTest::newRow("composed and decomposed keys differ")
            << QByteArray("{\"\xC3\xA9\":1,\"e\\u0301\":2}");
        QTest::newRow("keys differ by case") << QByteArray(R"({"a":1,"A":2})");
        QTest::newRow("keys differ by a space") << QByteArray(R"({"a":1,"a ":2})");
        QTest::newRow("empty key") << QByteArray(R"({"":1})");
        QTest::newRow("same key in nested object") << QByteArray(R"({"a":{"a":1}})");
        QTest::newRow("same key in sibling objects") << QByteArray(R"([{"a":1},{"a":2}])");
        QTest::newRow("same key after a closed object")
            << QByteArray(R"({"a":{"b":1},"b":{"b":2}})");
        QTest::newRow("different astral keys")
            << QByteArray(R"({"\uD83D\uDE00":1,"\uD83D\uDE01":2})");
        // Exactly `maxNestingDepth` levels is still accepted, while the refused rows show that one
        // more level fails.
        QTest::newRow("arrays 512 deep") << nestedArrays(json::maxNestingDepth);
        QTest::newRow("objects 512 deep") << nestedObjects(json::maxNestingDepth);
    }
    void accepts() {
        QFETCH(QByteArray, text);
        // `QVERIFY2` shows the strict reason when a row is refused unexpectedly.
        const std::optional<json::JsonSyntaxError> error = json::findStrictJsonError(text);
        QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        QCOMPARE(parseMessage(text), QStringLiteral("<parsed>"));
    }

    void readsValuesAsQtDoes() {
        QCOMPARE(json::parseStrictJson(R"("\uD83D\uDE00")").toString(),
                 QString::fromUcs4(U"\U0001F600", 1));
        QCOMPARE(json::parseStrictJson("1E+2").toDouble(), 100.0);
        QCOMPARE(json::parseStrictJson("-0").toDouble(), 0.0);
        const QJsonObject big = json::parseStrictJson(R"({"n":9007199254740993})").toObject();
        // 9007199254740993 is 2^53+1, so this passes only if the integer is kept exactly rather
        // than rounded through a double.
        QCOMPARE(json::requireInteger(big, "n"), qint64(9007199254740993LL));
        const QJsonObject keys =
            json::parseStrictJson("{\"\xC3\xA9\":1,\"e\\u0301\":2}").toObject();
        QCOMPARE(keys.size(), 2);
    }

    // Escaped surrogates that are not an escaped pair are valid JSON (what
    // JavaScript writes for a string cut inside a pair): each is read as the
    // lone UTF-16 code unit it names, in values and keys alike.
    void keepsLoneSurrogateEscapes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<char16_t>>("units");
        QTest::newRow("lone high") << QByteArray(R"("\uD800")") << QList<char16_t>{0xD800};
        QTest::newRow("lone low") << QByteArray(R"("\udc00")") << QList<char16_t>{0xDC00};
        QTest::newRow("high then a character")
            << QByteArray(R"("a\uD83Dx")") << QList<char16_t>{u'a', 0xD83D, u'x'};
        QTest::newRow("high then high")
            << QByteArray(R"("\uD83D\uD83D")") << QList<char16_t>{0xD83D, 0xD83D};
        QTest::newRow("high then a plain escape")
            << QByteArray(R"("\uD83D\u0041")") << QList<char16_t>{0xD83D, u'A'};
        QTest::newRow("high then \\n")
            << QByteArray(R"("\uD83D\n")") << QList<char16_t>{0xD83D, u'\n'};
        QTest::newRow("low then high")
            << QByteArray(R"("\uDE00\uD83D")") << QList<char16_t>{0xDE00, 0xD83D};
        QTest::newRow("high at the end of a cut emoji")
            << QByteArray(R"("😀\ud83d")") << QList<char16_t>{0xD83D, 0xDE00, 0xD83D};
        QTest::newRow("in a key") << QByteArray(R"({"k\uDFFF":1})")
                                  << QList<char16_t>{u'k', 0xDFFF};
    }
    void keepsLoneSurrogateEscapes() {
        QFETCH(QByteArray, text);
        QFETCH(QList<char16_t>, units);
        const std::optional<json::JsonSyntaxError> error = json::findStrictJsonError(text);
        QVERIFY2(!error, error ? qPrintable(error->message()) : "");
        const QJsonValue value = json::parseStrictJson(text);
        // The object rows carry the surrogate in their only key, so the first key is read instead
        // of a string value.
        const QString read = value.isObject() ? value.toObject().keys().value(0) : value.toString();
        QCOMPARE(QList<char16_t>(read.utf16(), read.utf16() + read.size()), units);
    }

    // Lone surrogates are no way around the rest: raw bytes that encode one,
    // malformed escapes and duplicate keys stay refused.
    void loneSurrogatesChangeNothingElse() {
        // These raw bytes are refused as invalid UTF-8 before any JSON escapes are considered.
        QVERIFY(parseMessage(QByteArray::fromHex("22eda08022")).startsWith(u"Invalid UTF-8"));
        QVERIFY(parseMessage(R"("\uD80")").startsWith(u"Invalid JSON"));
        QVERIFY(parseMessage(R"("\uD800\uDC0")").startsWith(u"Invalid JSON"));
        // Keys are compared after decoding escapes, so hex digit case does not keep two spellings
        // of the same lone surrogate apart.
        QVERIFY(parseMessage(R"({"\ud800":1,"\uD800":2})").contains(u"duplicate key"));
        // A pair written as two escapes and as UTF-8 is one key.
        QVERIFY(parseMessage(R"({"😀":1,"\ud83d\ude00":2})").contains(u"duplicate key"));
    }

    void refuses_data() {
        QTest::addColumn<QByteArray>("text");
        // Offsets count bytes from the start of the text and point at the first byte of the
        // offending token.
        QTest::addColumn<qsizetype>("offset");
        QTest::addColumn<QString>("reason");
        const QString control = QStringLiteral("control character in string");
        const QString escape = QStringLiteral("invalid escape sequence");
        const QString number = QStringLiteral("invalid number");
        const QString unexpected = QStringLiteral("unexpected character");
        const QString end = QStringLiteral("unexpected end of input");
        const QString after = QStringLiteral("text after the value");
        const QString deep = QStringLiteral("nesting deeper than 512 levels");

        // For a control character, the offset is that raw byte itself: quote at 0, 'a' at 1, 0x01
        // at 2.
        QTest::newRow("raw U+0001 in string") << QByteArray("\"a\x01\"") << qsizetype(2) << control;
        QTest::newRow("raw NUL in string") << QByteArray("\"a\0b\"", 5) << qsizetype(2) << control;
        QTest::newRow("raw tab in string") << QByteArray("\"a\tb\"") << qsizetype(2) << control;
        QTest::newRow("raw line feed in key")
            << QByteArray("{\"a\nb\":1}") << qsizetype(3) << control;
        QTest::newRow("raw U+001F in string")
            << QByteArray("[\"ok\",\"x\x1f\"]") << qsizetype(8) << control;

        // For escapes, the offset is the backslash that starts the escape.
        QTest::newRow("escape \\q") << QByteArray(R"("\q")") << qsizetype(1) << escape;
        QTest::newRow("escape \\x") << QByteArray(R"("a\x41")") << qsizetype(2) << escape;
        QTest::newRow("escape \\U") << QByteArray(R"("\U0041")") << qsizetype(1) << escape;
        QTest::newRow("escape \\' ") << QByteArray(R"("\'")") << qsizetype(1) << escape;
        QTest::newRow("\\u with three digits")
            << QByteArray(R"("\u004")") << qsizetype(1) << escape;
        QTest::newRow("\\u with a non-hex digit")
            << QByteArray(R"("\u00g0")") << qsizetype(1) << escape;
        QTest::newRow("\\u at the end") << QByteArray(R"("\u00)") << qsizetype(1) << escape;

        // A bad number is reported at the byte where the number starts, not where it goes wrong,
        // so every bare number here gives 0.
        QTest::newRow("1.") << QByteArray("1.") << qsizetype(0) << number;
        QTest::newRow(".5") << QByteArray(".5") << qsizetype(0) << number;
        QTest::newRow("01") << QByteArray("01") << qsizetype(0) << number;
        QTest::newRow("-01") << QByteArray("-01") << qsizetype(0) << number;
        QTest::newRow("00") << QByteArray("00") << qsizetype(0) << number;
        QTest::newRow("1e") << QByteArray("1e") << qsizetype(0) << number;
        QTest::newRow("1e+") << QByteArray("1e+") << qsizetype(0) << number;
        QTest::newRow("1.e5") << QByteArray("1.e5") << qsizetype(0) << number;
        QTest::newRow("+1") << QByteArray("+1") << qsizetype(0) << number;
        QTest::newRow("lone minus") << QByteArray("-") << qsizetype(0) << number;
        QTest::newRow("minus space 1") << QByteArray("- 1") << qsizetype(0) << number;
        QTest::newRow("1.5.2") << QByteArray("1.5.2") << qsizetype(0) << number;
        QTest::newRow("1e5e5") << QByteArray("1e5e5") << qsizetype(0) << number;
        // The second number starts after "[0," at byte 3.
        QTest::newRow("1. in an array") << QByteArray("[0,1.]") << qsizetype(3) << number;
        QTest::newRow(".5 as a member") << QByteArray(R"({"n":.5})") << qsizetype(5) << number;
        // "0" is a complete number, so the 'x' at byte 1 is refused as text after the value.
        QTest::newRow("hex number") << QByteArray("0x10") << qsizetype(1) << after;
        QTest::newRow("Infinity") << QByteArray("Infinity") << qsizetype(0) << unexpected;
        QTest::newRow("NaN") << QByteArray("NaN") << qsizetype(0) << unexpected;

        // The second "title" opens at byte 13: the first key fills bytes 1 to 7, the colon is at
        // 8, "a" fills 9 to 11 and the comma is at 12. Duplicates are reported at the repeated
        // key's opening quote.
        QTest::newRow("duplicate key") << QByteArray(R"({"title":"a","title":"b"})")
                                       << qsizetype(13) << R"(duplicate key "title")";
        QTest::newRow("duplicate by escape spelling")
            << QByteArray(R"({"a":1,"\u0061":2})") << qsizetype(7) << R"(duplicate key "a")";
        // The six-character escape makes the first key span bytes 1 to 8, so the second key's
        // quote lands at byte 12 and compares equal after decoding.
        QTest::newRow("duplicate raw and escaped U+00E9")
            << QByteArray("{\"\\u00e9\":1,\"\xC3\xA9\":2}") << qsizetype(12)
            << QStringLiteral("duplicate key \"\u00e9\"");
        // The four UTF-8 bytes fill 2 to 5, so the escaped pair's key starts at byte 10 and
        // decodes to the same code point.
        QTest::newRow("duplicate raw and escaped astral")
            << QByteArray("{\"\xF0\x9F\x98\x80\":1,\"\\uD83D\\uDE00\":2}") << qsizetype(10)
            << QStringLiteral("duplicate key \"") + QString::fromUcs4(U"\U0001F600", 1) + u'"';
        QTest::newRow("duplicate lone surrogate key")
            << QByteArray(R"({"k\uDFFF":1,"k\udfff":2})") << qsizetype(13)
            << QStringLiteral(R"(duplicate key "k)") + QChar(0xDFFF) + QLatin1Char(0x22);
        QTest::newRow("duplicate in a nested object")
            << QByteArray(R"({"a":{"b":1,"b":2}})") << qsizetype(12) << R"(duplicate key "b")";
        QTest::newRow("duplicate in the second of two objects")
            << QByteArray(R"([{"k":1},{"k":1,"k":2}])") << qsizetype(16) << R"(duplicate key "k")";
        QTest::newRow("duplicate after a nested value")
            << QByteArray(R"({"a":{"a":[1]},"a":2})") << qsizetype(15) << R"(duplicate key "a")";
        QTest::newRow("duplicate empty key")
            << QByteArray(R"({"":1,"":2})") << qsizetype(6) << R"(duplicate key "")";
        QTest::newRow("duplicate key with a line feed")
            << QByteArray(R"({"\n":1,"\u000a":2})") << qsizetype(8) << R"(duplicate key "\u000a")";
        QTest::newRow("duplicate key with a percent sign")
            << QByteArray(R"({"%2":1,"%2":2})") << qsizetype(8) << R"(duplicate key "%2")";

        QTest::newRow("empty text") << QByteArray("") << qsizetype(0) << end;
        // Whitespace is skipped first, so the missing value is reported at the end of the text,
        // byte 3.
        QTest::newRow("whitespace only") << QByteArray(" \n ") << qsizetype(3) << end;
        // Only space, tab, carriage return and line feed count as whitespace, so a form feed,
        // vertical tab, no-break space or byte order mark is refused where it stands.
        QTest::newRow("form feed") << QByteArray("\f1") << qsizetype(0) << unexpected;
        QTest::newRow("vertical tab") << QByteArray("[\v1]") << qsizetype(1) << unexpected;
        QTest::newRow("no-break space") << QByteArray("\xC2\xA0"
                                                      "1")
                                        << qsizetype(0) << unexpected;
        QTest::newRow("byte order mark")
            << QByteArray("\xEF\xBB\xBF{}") << qsizetype(0) << unexpected;
        QTest::newRow("two values") << QByteArray("1 2") << qsizetype(2) << after;
        // The value "1" ends at byte 1, and the comma is the first trailing byte.
        QTest::newRow("comma-separated values") << QByteArray("1,2") << qsizetype(1) << after;
        QTest::newRow("comment") << QByteArray("[1]//") << qsizetype(3) << after;
        QTest::newRow("trailing comma in array")
            << QByteArray("[1,]") << qsizetype(3) << unexpected;
        QTest::newRow("trailing comma in object")
            << QByteArray(R"({"a":1,})") << qsizetype(7) << "expected a key string";
        QTest::newRow("unquoted key")
            << QByteArray("{a:1}") << qsizetype(1) << "expected a key string";
        QTest::newRow("missing colon")
            << QByteArray(R"({"a" 1})") << qsizetype(5) << "expected ':' after a key";
        QTest::newRow("missing comma")
            << QByteArray("[1 2]") << qsizetype(3) << "expected ',' or ']'";
        QTest::newRow("array closed by brace")
            << QByteArray("[1}") << qsizetype(2) << "expected ',' or ']'";
        QTest::newRow("object closed by bracket")
            << QByteArray(R"({"a":1])") << qsizetype(6) << "expected ',' or '}'";
        QTest::newRow("unterminated array") << QByteArray("[1") << qsizetype(2) << end;
        QTest::newRow("unterminated object") << QByteArray(R"({"a":)") << qsizetype(5) << end;
        QTest::newRow("unterminated string")
            << QByteArray(R"("abc)") << qsizetype(4) << "unterminated string";
        QTest::newRow("string ending in a backslash")
            << QByteArray("\"abc\\") << qsizetype(5) << "unterminated string";
        QTest::newRow("single quotes") << QByteArray("'a'") << qsizetype(0) << unexpected;
        QTest::newRow("cut literal") << QByteArray("tru") << qsizetype(0) << unexpected;
        QTest::newRow("capital literal") << QByteArray("True") << qsizetype(0) << unexpected;
        // "null" is read whole, and the extra letter at byte 4 is text after the value.
        QTest::newRow("literal run on") << QByteArray("nulll") << qsizetype(4) << after;

        // The 513th '[' is at byte 512, so the refusal lands on the first level beyond the limit.
        QTest::newRow("arrays 513 deep") << nestedArrays(513) << qsizetype(512) << deep;
        // Level 513 opens at 5*512 = 2560, since each level is 5 bytes.
        QTest::newRow("objects 513 deep") << nestedObjects(513) << qsizetype(5 * 512) << deep;
        // The offset stays at 512 no matter how much deeper the text goes, so the check stops at
        // the limit rather than walking the rest.
        QTest::newRow("arrays 100000 deep") << nestedArrays(100000) << qsizetype(512) << deep;
        // This text never closes, yet depth is still refused at 5*512, before the missing end
        // could be noticed.
        QTest::newRow("objects 100000 deep, unclosed")
            << repeated("{\"a\":", 100000) << qsizetype(5 * 512) << deep;
    }
    void refuses() {
        QFETCH(QByteArray, text);
        QFETCH(qsizetype, offset);
        QFETCH(QString, reason);
        const std::optional<json::JsonSyntaxError> error = json::findStrictJsonError(text);
        QVERIFY(error);
        QCOMPARE(error->reason, reason);
        QCOMPARE(error->offset, offset);
        const QString message = parseMessage(text);
        // Where Qt's parser refuses the text too, its message is kept; the strict
        // check words only what Qt alone would have let through.
        if (qtAccepts(text))
            QCOMPARE(message, error->message());
        else
            QVERIFY2(message.startsWith(QStringLiteral("Invalid JSON: ")), qPrintable(message));
    }

    void keepsTheMessagesOfPlainSyntaxErrors() {
        QCOMPARE(parseMessage(""),
                 QStringLiteral("Invalid JSON: unexpected end of input at offset 0."));
        // Wrapped, "1,2" gives Qt two elements, so Qt's own refusal is kept here rather than the
        // strict "text after the value" at offset 1.
        QCOMPARE(parseMessage("1,2"), QStringLiteral("Invalid JSON: more than one value."));
    }

    void wordsTheRefusalsQtWouldLetThrough() {
        QCOMPARE(parseMessage(R"({"title":"a","title":"b"})"),
                 QStringLiteral("Invalid JSON: duplicate key \"title\" at offset 13."));
        QCOMPARE(parseMessage("\"a\x01\""),
                 QStringLiteral("Invalid JSON: control character in string at offset 2."));
        QCOMPARE(parseMessage(R"(["\q"])"),
                 QStringLiteral("Invalid JSON: invalid escape sequence at offset 2."));
        QCOMPARE(parseMessage("[1.]"), QStringLiteral("Invalid JSON: invalid number at offset 1."));
    }

    // Both keys are 300 characters, but the reason quotes only the first 64 followed by "...".
    void cutsLongKeysInMessages() {
        const QByteArray key(300, 'k');
        const QByteArray text = "{\"" + key + "\":1,\"" + key + "\":2}";
        const std::optional<json::JsonSyntaxError> error = json::findStrictJsonError(text);
        QVERIFY(error);
        QCOMPARE(error->reason, QStringLiteral("duplicate key \"%1\"...").arg(QString(64, u'k')));
    }

    // Each row swaps a fragment of the compact sample meta for one that repeats a key. The second
    // row spells "len" with an escape, so only a decoded comparison finds the repeat.
    void refusesAPackageWhoseMetaRepeatsAKey_data() {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<QByteArray>("changed");
        QTest::addColumn<QString>("key");
        QTest::newRow("top level")
            << QByteArray("{\"cipher\":") << QByteArray("{\"cipher\":\"aes-256-gcm\",\"cipher\":")
            << "cipher";
        QTest::newRow("in media, escaped")
            << QByteArray("\"len\":1234") << QByteArray("\"len\":1234,\"\\u006cen\":1234") << "len";
    }
    void refusesAPackageWhoseMetaRepeatsAKey() {
        QFETCH(QByteArray, original);
        QFETCH(QByteArray, changed);
        QFETCH(QString, key);
        const QByteArray meta = QJsonDocument(test::sampleMeta()).toJson(QJsonDocument::Compact);
        // This check ensures the replacement really changes the meta, so a passing test cannot
        // come from an unmodified package.
        QVERIFY(meta.contains(original));
        QByteArray twice = meta;
        twice.replace(original, changed);
        // Inspecting the intact meta first shows the later failure comes from the repeated key
        // alone.
        ProofPackageRestorer::inspect(test::containerBytes(1, meta, "body")); // intact: reads
        try {
            ProofPackageRestorer::inspect(test::containerBytes(1, twice, "body"));
            QFAIL("A meta with a repeated key was inspected.");
        } catch (const PackageError &error) {
            QCOMPARE(error.kind(), PackageError::Kind::format);
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("Invalid JSON: duplicate key \"%1\" at offset ").arg(key)),
                     qPrintable(error.message()));
        }
    }

    void refusesSealedMetadataThatRepeatsAKey() {
        test::V1SealOptions options;
        options.metadataText = R"({"title":"a","title":"b"})";
        const test::SealedV1 sealed = test::sealV1(QByteArrayLiteral("media"), options);
        // Inspecting the sealed bytes succeeds, so the repeated key in the metadata is reached
        // only when `unlock` reads it. There it surfaces as a format outcome with the same offset
        // 13 as a plain parse.
        const ProofPackagePreview preview = ProofPackageRestorer::inspect(sealed.bytes);
        QCOMPARE(
            test::unlockOutcome([&] { test::defaultRestorer().unlock(options.password, preview); }),
            QStringLiteral("format: Invalid JSON: duplicate key \"title\" at offset 13."));
    }
};

QTEST_GUILESS_MAIN(TestStrictJson)
#include "tst_strict_json.moc"
