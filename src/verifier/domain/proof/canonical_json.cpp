/*
 * Writes a JSON value as one canonical text by recursive descent. writeValue dispatches on the
 * type: arrays keep their order, objects shrink to their non-null members sorted by key, numbers
 * must be integers, and strings follow a fixed escape rule. Every writer appends only its own part
 * to one growing QString. sha256HexUtf8 hashes such text as UTF-8 so that two texts can be
 * compared by digest.
 */
#include "verifier/domain/proof/canonical_json.h"

#include "verifier/base/errors.h"
#include "verifier/crypto/sha256.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace qvn {
namespace {

constexpr char16_t kHexDigits[] = u"0123456789abcdef";

// A view over the string's UTF-16 storage, with no copy. Comparing two such views orders keys by
// raw code units, not by locale.
std::u16string_view codeUnits(const QString &text) {
    return {reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())};
}

QString numberText(double number) {
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

void writeInteger(QString &out, qint64 number) {
    out += QString::number(number);
}

// Integral doubles are written as integers; fractions, NaN and integral values
// outside the signed 64-bit range (infinities among them) are refused.
void writeDouble(QString &out, double number) {
    // Infinities pass this test, since rounding leaves them unchanged, and the range check below
    // catches them; 2.5 rounds to 3 and is refused here.
    if (std::isnan(number) || number != std::round(number))
        throw InvalidArgumentError(QStringLiteral("value"), numberText(number),
                                   QStringLiteral("Canonical JSON only accepts integers, got ") +
                                       numberText(number));
    // 2^63 is exactly representable; every double below it and at or above -2^63 fits.
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0))
        throw InvalidArgumentError(
            QStringLiteral("value"), numberText(number),
            QStringLiteral(
                "Canonical JSON only accepts integers within the signed 64-bit range, got ") +
                numberText(number));
    writeInteger(out, static_cast<qint64>(number)); // -0.0 becomes 0
}

void writeUnicodeEscape(QString &out, char16_t unit) {
    const char16_t escape[] = {u'\\',
                               u'u',
                               kHexDigits[(unit >> 12) & 0xF],
                               kHexDigits[(unit >> 8) & 0xF],
                               kHexDigits[(unit >> 4) & 0xF],
                               kHexDigits[unit & 0xF]};
    out.append(reinterpret_cast<const QChar *>(escape), 6);
}

// True for a surrogate that is not half of a pair: a high one at the end or before a non-low unit,
// or a low one at the start or after a non-high unit.
bool isLoneSurrogate(std::u16string_view text, size_t i) {
    const char16_t unit = text[i];
    if (QChar::isHighSurrogate(unit))
        return i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1]);
    if (QChar::isLowSurrogate(unit))
        return i == 0 || !QChar::isHighSurrogate(text[i - 1]);
    return false;
}

char16_t shortEscape(char16_t unit) {
    switch (unit) {
    case u'"':
        return u'"';
    case u'\\':
        return u'\\';
    case 0x08:
        return u'b';
    case 0x09:
        return u't';
    case 0x0A:
        return u'n';
    case 0x0C:
        return u'f';
    case 0x0D:
        return u'r';
    default:
        return 0;
    }
}

void writeString(QString &out, const QString &text) {
    const std::u16string_view units = codeUnits(text);
    out += QLatin1Char('"');
    // Start of the run of units not yet copied. Unescaped units are copied in bulk when an escape
    // or the end is reached, not one at a time.
    size_t plainStart = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        const char16_t letter = shortEscape(unit);
        // A properly paired surrogate passes unescaped, as does every other unit at or above 0x20
        // apart from the quote and the backslash.
        const bool escape = letter != 0 || unit < 0x20 || isLoneSurrogate(units, i);
        if (!escape)
            continue;
        out.append(text.constData() + plainStart, qsizetype(i - plainStart));
        plainStart = i + 1;
        if (letter != 0) {
            out += QLatin1Char('\\');
            out += QChar(letter);
        } else {
            writeUnicodeEscape(out, unit);
        }
    }
    out.append(text.constData() + plainStart, qsizetype(units.size() - plainStart));
    out += QLatin1Char('"');
}

void writeValue(QString &out, const QJsonValue &value);

void writeArray(QString &out, const QJsonArray &array) {
    out += QLatin1Char('[');
    bool first = true;
    for (const QJsonValue &item : array) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        writeValue(out, item);
    }
    out += QLatin1Char(']');
}

// Members without null values, sorted by their keys' UTF-16 code units.
std::vector<std::pair<QString, QJsonValue>> sortedMembers(const QJsonObject &object) {
    std::vector<std::pair<QString, QJsonValue>> members;
    members.reserve(size_t(object.size()));
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Example: {"a":null,"b":1} becomes {"b":1}, while nulls inside arrays are kept by
        // writeArray.
        if (!it.value().isNull())
            members.emplace_back(it.key(), it.value());
    }
    // QJsonObject keys are unique, so this ordering is total and the instability of std::sort
    // cannot change the output.
    std::sort(members.begin(), members.end(),
              [](const auto &a, const auto &b) { return codeUnits(a.first) < codeUnits(b.first); });
    return members;
}

void writeObject(QString &out, const QJsonObject &object) {
    out += QLatin1Char('{');
    bool first = true;
    for (const auto &[key, value] : sortedMembers(object)) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        writeString(out, key);
        out += QLatin1Char(':');
        writeValue(out, value);
    }
    out += QLatin1Char('}');
}

void writeNumber(QString &out, const QJsonValue &value) {
    // QJsonValue keeps numbers that are exact 64-bit integers as integers.
    const QVariant variant = value.toVariant();
    // On this path, integers beyond a double's exact range, such as 2^53 + 1, stay exact; every
    // other number goes through writeDouble's checks.
    if (variant.typeId() == QMetaType::LongLong)
        writeInteger(out, variant.toLongLong());
    else
        writeDouble(out, value.toDouble());
}

void writeValue(QString &out, const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        out += QLatin1String("null");
        return;
    case QJsonValue::Bool:
        out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
        return;
    case QJsonValue::Double:
        writeNumber(out, value);
        return;
    case QJsonValue::String:
        writeString(out, value.toString());
        return;
    case QJsonValue::Array:
        writeArray(out, value.toArray());
        return;
    case QJsonValue::Object:
        writeObject(out, value.toObject());
        return;
    // Undefined leaves the switch and is refused below, as any unlisted type would be.
    case QJsonValue::Undefined:
        break;
    }
    const QString kind = value.type() == QJsonValue::Undefined ? QStringLiteral("undefined")
                                                               : QString::number(int(value.type()));
    throw InvalidArgumentError(QStringLiteral("value"), kind,
                               QStringLiteral("Unsupported canonical JSON type: ") + kind);
}

} // namespace

QString canonicalizeJson(const QJsonValue &value) {
    QString out;
    out.reserve(256);
    writeValue(out, value);
    return out;
}

// The text is encoded as UTF-8 before hashing, so any change in spacing, order or escaping gives
// another digest.
QString sha256HexUtf8(const QString &text) {
    return Sha256::hexDigest(text.toUtf8());
}

} // namespace qvn
