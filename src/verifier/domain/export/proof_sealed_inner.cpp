/*
 * Decodes the plaintext envelope of a version-1 body. A big-endian length prefix is checked
 * against the envelope's size, the metadata is parsed as strict JSON and must be an object, and
 * the text fields and the GPS pair are then taken from it. The media is whatever follows the
 * metadata, returned as a view into the envelope.
 */
#include "verifier/domain/export/proof_sealed_inner.h"

#include "verifier/base/errors.h"
#include "verifier/domain/capture/device_gps_reading.h"
#include "verifier/domain/json_value_reader.h"

#include <QtEndian>

namespace qvn {
namespace {

constexpr qsizetype lengthFieldSize = 4;

QJsonObject readMetadata(QByteArrayView metadata) {
    const QJsonValue value = json::parseStrictJson(metadata);
    if (!value.isObject())
        throw FormatError(QStringLiteral("Sealed inner meta is not an object."));
    return value.toObject();
}

} // namespace

ProofSealedInner ProofSealedInner::decode(const QByteArray &envelope) {
    if (envelope.size() < lengthFieldSize)
        throw FormatError(QStringLiteral("Sealed inner envelope is truncated."));
    // The u32 is widened to qint64, so the sum below cannot overflow; for example, 0xFFFFFFFF plus
    // 4 simply exceeds any real size.
    const qint64 metaLength = qFromBigEndian<quint32>(envelope.constData());
    if (lengthFieldSize + metaLength > envelope.size())
        throw FormatError(QStringLiteral("Sealed inner envelope header is truncated."));
    const QJsonObject meta =
        readMetadata(QByteArrayView(envelope).sliced(lengthFieldSize, metaLength));

    ProofSealedInner inner;
    // Latitude and longitude are set together only when the pair parses as one reading, never one
    // alone.
    const auto reading =
        DeviceGpsReading::tryParse(json::textIfString(meta, QStringLiteral("gps_latitude")),
                                   json::textIfString(meta, QStringLiteral("gps_longitude")));
    if (reading) {
        inner.gpsLatitude = reading->latitude;
        inner.gpsLongitude = reading->longitude;
    }
    // A missing title or description becomes empty text rather than a failure.
    inner.title = json::optionalText(meta, QStringLiteral("title")).value_or(QString());
    inner.description = json::optionalText(meta, QStringLiteral("description")).value_or(QString());
    // Called only for its check: a `download_name` that is present but not text raises
    // TypeMismatchError.
    json::optionalText(meta,
                       QStringLiteral("download_name")); // must be text when present; unused here
    // The media runs from the end of the metadata to the end of the envelope and may be empty; for
    // example, a 106-byte envelope with a 2-byte meta gives offset 6 and length 100.
    inner.mediaBytes = ByteSlice(envelope, lengthFieldSize + metaLength,
                                 envelope.size() - lengthFieldSize - metaLength);
    return inner;
}

} // namespace qvn
