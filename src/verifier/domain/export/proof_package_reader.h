#pragma once

#include "verifier/domain/export/media_sink.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace qvn {

class ArchiveEncryptionHandler;
class PackageSource;
class ProofContainer;
class UnlockControl;

// What a package's body yields once it opened: the sealed metadata and the
// SHA-256 of the media that went to the sink.
struct OpenedPackage {
    QString title;
    QString description;
    QString downloadName;
    std::optional<QString> gpsLatitude;
    std::optional<QString> gpsLongitude;
    QString mediaSha256; // 64 lower-case hexadecimal digits
};

// Opens the body of one package version. A reader is made for a decoded
// container and a source that stands at the container's first body byte; it
// streams the body through the cipher and hands the media to a sink, which the
// caller commits once its own checks have passed. Failures are PackageErrors:
// PasswordError when the key does not open the package, IntegrityError for
// damaged media, FormatError for a malformed body, CancelledError between
// chunks; file-system failures of the source pass on.
class ProofPackageReader {
public:
    virtual ~ProofPackageReader() = default;

    // The reader for `container`'s version. Raises FormatError for a version
    // other than 1 or 2 (decoding admits no other; this guards containers built
    // in code).
    static std::unique_ptr<ProofPackageReader>
    forContainer(const ProofContainer &container, QByteArrayView metaBytes, PackageSource &source,
                 const ArchiveEncryptionHandler &handler);

    // The sink this version writes into, made by `make`: created before the
    // body is opened, or with its failures held back until commit where the
    // format writes media only after its checks.
    virtual std::unique_ptr<MediaSink> sinkFrom(const MediaSink::Factory &make) const = 0;
    // Opens the body with `key` (32 bytes) into `sink`, which is not committed.
    virtual OpenedPackage open(QByteArrayView key, MediaSink &sink,
                               const UnlockControl *control) = 0;
};

} // namespace qvn
