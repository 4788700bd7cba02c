#pragma once

#include <QJsonValue>
#include <QString>

namespace qvn {

// The one text form in which JSON values are hashed or compared byte for byte:
// map keys sorted by UTF-16 code units, null members dropped from maps (kept in
// lists), integral numbers written as integers, a fixed escape table, lone
// surrogates escaped, no whitespace. Values it does not accept (fractions,
// numbers beyond the signed 64-bit range) raise InvalidArgumentError.
QString canonicalizeJson(const QJsonValue &value);

// SHA-256 of the text's UTF-8 encoding as 64 lower-case hexadecimal digits.
QString sha256HexUtf8(const QString &text);

} // namespace qvn
