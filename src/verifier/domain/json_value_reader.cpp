#include "verifier/domain/json_value_reader.h"

#include "verifier/base/errors.h"
#include "verifier/domain/strict_json_validator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>
#include <QVariant>

#include <cmath>
#include <limits>

namespace qvn::json {

namespace {

// Length of the UTF-8 sequence that starts with `lead`, or 0 for a byte that
// cannot start one.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Range of the second byte allowed after `lead` (RFC 3629, table 3-7 of Unicode):
// excludes overlong forms, surrogates and code points above U+10FFFF.
std::pair<unsigned char, unsigned char> secondByteRange(unsigned char lead) {
    switch (lead) {
    case 0xE0:
        return {0xA0, 0xBF};
    case 0xED:
        return {0x80, 0x9F};
    case 0xF0:
        return {0x90, 0xBF};
    case 0xF4:
        return {0x80, 0x8F};
    default:
        return {0x80, 0xBF};
    }
}

} // namespace

bool isStrictUtf8(QByteArrayView bytes, QString *error) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    auto fail = [&](const char *what) {
        if (error)
            *error = QStringLiteral("Invalid UTF-8 (%1) at byte offset %2.")
                         .arg(QLatin1String(what))
                         .arg(i);
        return false;
    };
    while (i < n) {
        if (p[i] < 0x80) { // fast path for ASCII runs
            ++i;
            continue;
        }
        const int len = sequenceLength(p[i]);
        if (len == 0)
            return fail(p[i] >= 0x80 && p[i] <= 0xBF ? "unexpected continuation byte"
                                                     : "invalid lead byte");
        if (i + len > n)
            return fail("truncated sequence");
        const auto [lo, hi] = secondByteRange(p[i]);
        if (p[i + 1] < lo || p[i + 1] > hi)
            return fail("overlong form, surrogate or out-of-range code point");
        for (int k = 2; k < len; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return fail("missing continuation byte");
        i += len;
    }
    return true;
}

namespace {

// Qt's reading of the text as one JSON value, or the message of its refusal.
struct QtReading {
    QJsonValue value;
    QString error; // empty when Qt read exactly one value
};

QtReading readWithQt(QByteArrayView bytes) {
    // QJsonDocument holds only objects and arrays: wrap the text in a list so that
    // any single JSON value parses, then unwrap it. A text that is not exactly one
    // value ("", "1,2") leaves a list of another length.
    QByteArray wrapped;
    wrapped.reserve(bytes.size() + 2);
    wrapped.append('[').append(bytes.data(), bytes.size()).append(']');
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        const int offset = std::max(0, parseError.offset - 1);
        return {{},
                QStringLiteral("Invalid JSON: %1 at offset %2.")
                    .arg(parseError.errorString(), QString::number(offset))};
    }
    const QJsonArray list = document.array();
    if (list.size() != 1)
        return {{},
                list.isEmpty()
                    ? QStringLiteral("Invalid JSON: unexpected end of input at offset 0.")
                    : QStringLiteral("Invalid JSON: more than one value.")};
    return {list.at(0), {}};
}

// Qt's reading of text that the strict check passed. An object or an array is
// read where it lies, without a copy (a sealed title may be a hundred
// megabytes); any other value goes through readWithQt.
QtReading readStrictWithQt(QByteArrayView bytes) {
    qsizetype at = 0;
    while (at < bytes.size() &&
           (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\n' || bytes[at] == '\r'))
        ++at;
    if (at == bytes.size() || (bytes[at] != '{' && bytes[at] != '['))
        return readWithQt(bytes);
    QJsonParseError parseError{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size()), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return readWithQt(bytes); // for the message, as any refusal of Qt's
    if (document.isObject())
        return {document.object(), {}};
    return {document.array(), {}};
}

} // namespace

QJsonValue parseStrictJson(QByteArrayView bytes) {
    QString utf8Error;
    if (!isStrictUtf8(bytes, &utf8Error))
        throw FormatError(utf8Error);
    // The strict check decides; Qt's parser then builds the value (keeping 64-bit
    // integers exact). Where Qt refuses the text too (a plain syntax error), its
    // message is the one given, as it always was; the check words the refusals
    // that Qt alone would let through (duplicate keys, lenient numbers and the like).
    if (const std::optional<JsonSyntaxError> strictError = findStrictJsonError(bytes)) {
        const QtReading reading = readWithQt(bytes);
        throw FormatError(reading.error.isEmpty() ? strictError->message() : reading.error);
    }
    QtReading reading = readStrictWithQt(bytes);
    if (!reading.error.isEmpty())
        throw FormatError(reading.error);
    return std::move(reading.value);
}

qint64 toTruncatedInteger(const QJsonValue &number) {
    const QVariant variant = number.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double d = std::trunc(number.toDouble());
    // Integral values beyond the 64-bit range saturate; JSON has no NaN or infinity.
    if (d >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (d < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

qint64 requireInteger(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        throw TypeMismatchError(key, QStringLiteral("number"));
    return toTruncatedInteger(value);
}

qint64 integerOr(const QJsonObject &object, const QString &key, qint64 fallback) {
    return optionalInteger(object, key).value_or(fallback);
}

std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw TypeMismatchError(key, QStringLiteral("number"));
    return toTruncatedInteger(value);
}

QString requireText(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        throw TypeMismatchError(key, QStringLiteral("string"));
    return value.toString();
}

QString textOr(const QJsonObject &object, const QString &key, const QString &fallback) {
    return optionalText(object, key).value_or(fallback);
}

std::optional<QString> optionalText(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw TypeMismatchError(key, QStringLiteral("string"));
    return value.toString();
}

std::optional<QString> textIfString(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace qvn::json
