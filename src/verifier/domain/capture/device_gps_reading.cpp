/*
 * Validates a coordinate pair first by shape, then by range. hasSixDecimalForm checks for an
 * optional minus, digits, one point and six decimals. isWithin parses the text only to check that
 * it is finite and within the bound. The reading keeps the trimmed texts themselves.
 */
#include "verifier/domain/capture/device_gps_reading.h"

#include <cmath>

namespace qvn {
namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// "-?[0-9]+\.[0-9]{6}" over the whole text.
bool hasSixDecimalForm(const QString &text) {
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    const qsizetype point = text.indexOf(u'.', start);
    // point <= start rejects an empty integer part such as ".123456". For "12.345678", point is 2
    // and the size 9, so 9 - 2 - 1 = 6 decimals; a second point fails the digit loop.
    if (point <= start || text.size() - point - 1 != 6)
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (i != point && !isAsciiDigit(text.at(i)))
            return false;
    }
    return true;
}

bool isWithin(const QString &text, double bound) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) && value >= -bound && value <= bound;
}

} // namespace

std::optional<DeviceGpsReading>
DeviceGpsReading::tryParse(const std::optional<QString> &latitude,
                           const std::optional<QString> &longitude) {
    if (!latitude || !longitude)
        return std::nullopt;
    const QString lat = latitude->trimmed();
    const QString lon = longitude->trimmed();
    if (!hasSixDecimalForm(lat) || !hasSixDecimalForm(lon))
        return std::nullopt;
    if (!isWithin(lat, 90.0) || !isWithin(lon, 180.0))
        return std::nullopt;
    return DeviceGpsReading{lat, lon};
}

} // namespace qvn
