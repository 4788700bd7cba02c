/*
 * Turns the decrypted plaintext of chunk 0 into InnerMeta: the text must be strict JSON and an
 * object, and then each optional key is read with its fallback.
 */
#include "verifier/base/errors.h"
#include "verifier/domain/capture/device_gps_reading.h"
#include "verifier/domain/export/proof_v2_codec.h"
#include "verifier/domain/json_value_reader.h"

#include <QJsonObject>

namespace qvn {

InnerMeta decodeInnerMeta(QByteArrayView plaintext) {
    QJsonValue json;
    try {
        json = json::parseStrictJson(plaintext);
    } catch (const FormatError &) {
        throw FormatError(QStringLiteral("Sealed metadata is not JSON."));
    }
    if (!json.isObject())
        throw FormatError(QStringLiteral("Sealed metadata is not an object."));
    const QJsonObject object = json.toObject();

    InnerMeta inner;
    // The GPS pair is kept only when tryParse accepts both texts together; otherwise both stay
    // absent, never one without the other.
    const auto reading =
        DeviceGpsReading::tryParse(json::textIfString(object, QStringLiteral("gps_latitude")),
                                   json::textIfString(object, QStringLiteral("gps_longitude")));
    if (reading) {
        inner.gpsLatitude = reading->latitude;
        inner.gpsLongitude = reading->longitude;
    }
    // Missing keys give an empty title or description and the default download name.
    inner.title = json::textOr(object, QStringLiteral("title"), QString());
    inner.description = json::textOr(object, QStringLiteral("description"), QString());
    inner.downloadName =
        json::textOr(object, QStringLiteral("download_name"), InnerMeta::defaultDownloadName());
    return inner;
}

} // namespace qvn
