/*
 * Turns a hexadecimal address into its mixed-case checksummed form. addressDigitsOf trims the
 * text, drops an optional prefix and demands exactly 40 hex digits. eip55Address then hashes the
 * lower-case digits with keccak256 and upper-cases each letter whose matching hex digit of the
 * hash is 8 or more.
 */
#include "verifier/crypto/eip55_address.h"

#include "verifier/crypto/keccak256.h"

#include <algorithm>

namespace qvn {

namespace {

constexpr qsizetype addressDigits = 40;

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// The 40 digits of `address` without its "0x", or none.
std::optional<QString> addressDigitsOf(const QString &address) {
    QString digits = address.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits.remove(0, 2);
    if (digits.size() != addressDigits || !std::all_of(digits.cbegin(), digits.cend(), isHexDigit))
        return std::nullopt;
    return digits;
}

} // namespace

std::optional<QString> eip55Address(const QString &address) {
    const std::optional<QString> digits = addressDigitsOf(address);
    if (!digits)
        return std::nullopt;
    const QString lower = digits->toLower();
    const QByteArray hash = keccak256(lower.toLatin1()).toHex();
    QString result = QStringLiteral("0x");
    result.reserve(2 + addressDigits);
    for (qsizetype i = 0; i < addressDigits; ++i) {
        const QChar c = lower.at(i);
        // Hex digit i of the hash sets the case of address digit i. toHex gives '0'-'9' and
        // 'a'-'f', which sort above '9', so >= '8' covers 8 to f; decimal digits never change.
        const bool upper = c.isLetter() && QChar::fromLatin1(hash.at(i)) >= QLatin1Char('8');
        result += upper ? c.toUpper() : c;
    }
    return result;
}

} // namespace qvn
