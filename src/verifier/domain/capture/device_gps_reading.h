#pragma once

#include <QString>

#include <optional>

namespace qvn {

// A position as the capture app wrote it: both coordinates as the trimmed
// decimal texts found, never converted, so all six decimals survive exactly.
struct DeviceGpsReading {
    QString latitude;
    QString longitude;

    // A reading when both texts are present and, once trimmed, each is an optional
    // minus sign, ASCII digits, a point and exactly six ASCII digits, with the
    // latitude in [-90, 90] and the longitude in [-180, 180]; otherwise none.
    static std::optional<DeviceGpsReading> tryParse(const std::optional<QString> &latitude,
                                                    const std::optional<QString> &longitude);
};

} // namespace qvn
