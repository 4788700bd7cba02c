#pragma once

#include "verifier/base/byte_slice.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qvn {

// The plaintext of a version-1 body: metadata length M (u32 BE), M bytes of
// UTF-8 JSON object, then the media bytes unchanged.
struct ProofSealedInner {
    QString title;
    QString description;
    ByteSlice mediaBytes; // a view into the envelope, not a copy
    std::optional<QString> gpsLatitude;
    std::optional<QString> gpsLongitude;

    // Raises FormatError for a truncated envelope, malformed UTF-8 or JSON, or
    // metadata that is not an object; TypeMismatchError when `title`,
    // `description` or `download_name` is present but not text.
    static ProofSealedInner decode(const QByteArray &envelope);
};

} // namespace qvn
