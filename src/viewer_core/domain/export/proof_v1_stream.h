#pragma once

#include "domain/export/media_pipeline.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace qvn {

class ProofV1BodySource;
class UnlockControl;

// What a version-1 body yields once it opened and its envelope decoded.
struct ProofV1Opened {
    QString title;
    QString description;
    std::optional<QString> gpsLatitude;
    std::optional<QString> gpsLongitude;
    QString mediaSha256; // of the media that went to the writer, lower-case hex
};

// Opens a version-1 sealed body (nonce | tag | ciphertext) as a stream: the
// body is decrypted a chunk at a time, the envelope's length field and metadata
// are kept as they pass and the media behind them goes to a MediaPipeline
// (fingerprint and writer), so memory does not grow with the media.
//
// The failures are those of opening the whole body and then decoding its
// envelope, in that order: nothing decrypted is trusted before the tag has
// verified, so a malformed envelope is only reported once the body opened.
class ProofV1Stream {
public:
    static constexpr qint64 chunkBytes = 1048576;
    // Metadata up to this length is kept while streaming; a longer one is left
    // to the caller (see `open`).
    static constexpr qint64 maxStreamedMetadata = 8388608;

    // Raises PasswordError when the body does not open (wrong
    // key, damaged or short body), then FormatError for a
    // malformed envelope and TypeMismatchError for metadata keys of the wrong
    // type, CancelledError between chunks. Reports media bytes done
    // out of the total to `control`. Returns nothing, with the media withheld
    // from the writer, when the body opened but its metadata is longer than
    // `maxStreamedMetadata`.
    static std::optional<ProofV1Opened> open(ProofV1BodySource &source, QByteArrayView key,
                                             const MediaPipeline::Writer &writer,
                                             const UnlockControl *control);
};

} // namespace qvn
