/*
 * Checks the JSON reading helpers with data-driven QtTest cases. `parseStrictJson` must refuse
 * malformed UTF-8 and any text that is not exactly one value. `requireInteger` must turn numbers
 * into 64-bit integers by truncating toward zero. The member accessors must throw
 * `TypeMismatchError` for missing or wrongly typed members, while the `...Or` and `...IfString`
 * forms fall back instead of throwing.
 */
#include "verifier/base/errors.h"
#include "verifier/domain/json_value_reader.h"

#include <QJsonObject>
#include <QtTest>

using namespace qvn;

class TestJsonValueReader : public QObject {
    Q_OBJECT
private slots:
    // Each row is a quoted string whose bytes break UTF-8 in a different way. Both `isStrictUtf8`
    // and the full parse must refuse every row.
    void rejectsMalformedUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("overlong slash") << QByteArray("\"\xC0\xAF\"");
        QTest::newRow("overlong three-byte") << QByteArray("\"\xE0\x80\xAF\"");
        QTest::newRow("encoded surrogate") << QByteArray("\"\xED\xA0\x80\"");
        QTest::newRow("truncated sequence") << QByteArray("\"\xE2\x82");
        QTest::newRow("lone continuation") << QByteArray("\"\x80\"");
        QTest::newRow("above U+10FFFF") << QByteArray("\"\xF4\x90\x80\x80\"");
    }
    void rejectsMalformedUtf8() {
        QFETCH(QByteArray, bytes);
        QVERIFY(!json::isStrictUtf8(bytes));
        QVERIFY_THROWS_EXCEPTION(FormatError, json::parseStrictJson(bytes));
    }

    void parsesAnySingleValue_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::newRow("object") << QByteArray("{\"a\":1}") << true;
        QTest::newRow("scalar") << QByteArray("123") << true;
        QTest::newRow("string") << QByteArray("\"x\"") << true;
        QTest::newRow("four-byte character") << QByteArray("\"\xF0\x9F\x98\x80\"") << true;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("two values") << QByteArray("1,2") << false;
        // Wrapped in brackets, this text would read as two arrays, so the strict parse must still
        // see it as trailing text after a single value.
        QTest::newRow("closing bracket smuggled") << QByteArray("1],[2") << false;
        QTest::newRow("unterminated object") << QByteArray("{\"a\":") << false;
    }
    void parsesAnySingleValue() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        // Valid rows simply parse, and an exception escaping the call fails that row.
        if (ok)
            json::parseStrictJson(bytes);
        else
            QVERIFY_THROWS_EXCEPTION(FormatError, json::parseStrictJson(bytes));
    }

    void truncatesNumbersTowardZero_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("2.9") << QByteArray("2.9") << qint64(2);
        QTest::newRow("-2.9") << QByteArray("-2.9") << qint64(-2);
        // This is 2^53+1, which a double cannot hold, so the expected result shows the member is
        // read as an exact integer.
        QTest::newRow("exact 64-bit")
            << QByteArray("9007199254740993") << qint64(9007199254740993LL);
        QTest::newRow("exponent") << QByteArray("1e3") << qint64(1000);
        // A magnitude past 64 bits saturates at the `qint64` maximum instead of wrapping.
        QTest::newRow("beyond 64 bits") << QByteArray("1e30") << std::numeric_limits<qint64>::max();
    }
    void truncatesNumbersTowardZero() {
        QFETCH(QByteArray, text);
        QFETCH(qint64, expected);
        const QJsonObject object = json::parseStrictJson("{\"n\":" + text + "}").toObject();
        QCOMPARE(json::requireInteger(object, "n"), expected);
    }

    // A string holding digits is not an integer, and null or absence is not text. The `...Or`
    // forms return the default for null or absent members, and `textIfString` returns empty rather
    // than throwing for a number.
    void membersOfTheWrongTypeAreTypeMismatches() {
        const QJsonObject object = json::parseStrictJson(R"({"n":"1","t":2,"z":null})").toObject();
        QVERIFY_THROWS_EXCEPTION(TypeMismatchError, json::requireInteger(object, "n"));
        QVERIFY_THROWS_EXCEPTION(TypeMismatchError, json::requireText(object, "t"));
        QVERIFY_THROWS_EXCEPTION(TypeMismatchError, json::requireText(object, "z"));
        QVERIFY_THROWS_EXCEPTION(TypeMismatchError, json::requireText(object, "absent"));
        QCOMPARE(json::textOr(object, "z", "d"), QStringLiteral("d"));
        QCOMPARE(json::integerOr(object, "absent", 7), qint64(7));
        QVERIFY(!json::textIfString(object, "t").has_value());
    }
};

QTEST_GUILESS_MAIN(TestJsonValueReader)
#include "tst_json_value_reader.moc"
