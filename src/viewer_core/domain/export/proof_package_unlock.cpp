// Unlocking a package: key derivation, then the version's own procedure. Version 1
// is opened here, in one piece to memory or as a stream to a file; version 2
// goes to the chunked codec.

#include "domain/export/proof_package_restorer.h"

#include "core/crypto/archive_encryption_handler.h"
#include "core/crypto/crypto_error.h"
#include "core/crypto/pbkdf2.h"
#include "core/crypto/sha256.h"
#include "domain/errors.h"
#include "domain/export/media_naming.h"
#include "domain/export/private_file.h"
#include "domain/export/proof_sealed_inner.h"
#include "domain/export/proof_v1_body_source.h"
#include "domain/export/proof_v1_stream.h"
#include "domain/export/proof_v2_codec.h"

#include <QFile>

#include <exception>
#include <optional>
#include <stdexcept>

namespace qvn {
namespace {

bool isBase64Body(QByteArrayView text, bool urlSafe) {
    for (const char c : text) {
        const bool alphanumeric =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        const bool extra = urlSafe ? (c == '-' || c == '_') : (c == '+' || c == '/');
        if (!alphanumeric && !extra)
            return false;
    }
    return true;
}

// RFC 4648 Base64 in the standard or the URL-safe alphabet (not mixed), padded
// or not. Anything else is a malformed salt.
QByteArray decodeSalt(const QString &saltB64) {
    const auto malformed = [] {
        return FormatError(QStringLiteral("Sealed backup KDF salt is malformed."));
    };
    QByteArray text = saltB64.toLatin1();
    if (QString::fromLatin1(text) != saltB64)
        throw malformed();
    qsizetype padding = 0;
    while (padding < 2 && text.endsWith('=')) {
        text.chop(1);
        ++padding;
    }
    if ((padding > 0 && (text.size() + padding) % 4 != 0) || text.size() % 4 == 1)
        throw malformed();
    const bool urlSafe = text.contains('-') || text.contains('_');
    if (!isBase64Body(text, urlSafe))
        throw malformed();
    auto decoded = QByteArray::fromBase64Encoding(
        text, (urlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding) |
                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw malformed();
    return std::move(decoded.decoded);
}

SecretKey deriveKey(const ProofContainer &container, const QString &password,
                    const UnlockControl *control) {
    const ProofContainerKdf &kdf = container.meta().kdf;
    const QByteArray salt = decodeSalt(kdf.salt_b64);
    return derivePbkdf2Key(kdf.iterations, password, salt, control);
}

// The container with its body: a preview read from a file holds header and meta
// only, so the whole file is read again.
ProofContainer containerWithBody(const ProofPackagePreview &preview) {
    if (!preview.container.body().isEmpty() || !preview.sourcePath)
        return preview.container;
    const QString &path = *preview.sourcePath;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(path,
                              QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileSystemError(path,
                              QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return ProofContainer::decode(bytes);
}

QByteArray openBody(const ArchiveEncryptionHandler &handler, const ByteSlice &body,
                    const SecretKey &key) {
    try {
        return handler.decrypt(body.view(), key.view());
    } catch (const AuthenticationError &) {
        // Wrong key and damaged body cannot be told apart.
        throw PasswordError();
    }
}

// Every version-1 check: the body opens, the envelope decodes and the media has
// the recorded fingerprint. The inner media is a view of the plaintext.
ProofSealedInner openVersion1(const ArchiveEncryptionHandler &handler, const QString &password,
                              const ProofPackagePreview &preview, const UnlockControl *control) {
    const ProofContainer container = containerWithBody(preview);
    const SecretKey key = deriveKey(container, password, control);
    throwIfCancelled(control);
    ProofSealedInner inner = ProofSealedInner::decode(openBody(handler, container.body(), key));
    throwIfCancelled(control);
    if (Sha256::hexDigest(inner.mediaBytes.view()) != preview.fingerprint)
        throw IntegrityError();
    return inner;
}

// The media as its own array without copying it: the envelope's leading length
// and metadata are dropped from the shared plaintext once nothing else holds it.
QByteArray takeMedia(ByteSlice &&media) {
    QByteArray whole = media.owner();
    const qsizetype offset = media.data() - whole.constData();
    const qsizetype size = media.size();
    media = ByteSlice();
    whole.truncate(offset + size);
    whole.remove(0, offset);
    return whole;
}

// Version 2 goes to the chunked codec: from the package file itself when the
// preview came from one, otherwise from the container rebuilt with canonical
// meta.
ProofV2Unlock unlockVersion2(const QString &password, const ProofPackagePreview &preview,
                             const std::optional<QString> &outputPath,
                             const UnlockControl *control) {
    const SecretKey key = deriveKey(preview.container, password, control);
    if (!preview.sourcePath)
        return ProofV2Codec::unlock(key.view(), outputPath, preview.container.encode(),
                                    std::nullopt, control);
    return ProofV2Codec::unlock(key.view(), outputPath, std::nullopt, *preview.sourcePath, control);
}

UnlockedProofPackage unlockVersion2ToMemory(const QString &password,
                                            const ProofPackagePreview &preview,
                                            const UnlockControl *control) {
    ProofV2Unlock result = unlockVersion2(password, preview, std::nullopt, control);
    if (!result.mediaBytes)
        throw FormatError(QStringLiteral("In-memory unlock did not return media bytes."));
    return UnlockedProofPackage{.preview = preview,
                                .title = result.title,
                                .description = result.description,
                                .mediaBytes = std::move(*result.mediaBytes),
                                .gpsLatitude = result.gpsLatitude,
                                .gpsLongitude = result.gpsLongitude};
}

VerifiedProofMedia unlockVersion2ToFile(const QString &outputPath, const QString &password,
                                        const ProofPackagePreview &preview,
                                        const UnlockControl *control) {
    const ProofV2Unlock result = unlockVersion2(password, preview, outputPath, control);
    return VerifiedProofMedia{.preview = preview,
                              .title = result.title,
                              .description = result.description,
                              .downloadName = result.downloadName,
                              .path = outputPath,
                              .gpsLatitude = result.gpsLatitude,
                              .gpsLongitude = result.gpsLongitude};
}

// The version-1 media file. Its failures (creating it, writing to it) are
// held back until every check of the unlock has passed, as they would come
// after the checks if the media were written only then; a failed write drops
// the file and the rest of the media.
class DeferredMediaFile {
public:
    explicit DeferredMediaFile(const QString &path) {
        try {
            m_file.emplace(path);
        } catch (...) {
            m_error = std::current_exception();
        }
    }
    void write(QByteArrayView bytes) {
        if (m_error)
            return;
        try {
            m_file->write(bytes);
        } catch (...) {
            m_error = std::current_exception();
            m_file.reset();
        }
    }
    void commit() {
        if (m_error)
            std::rethrow_exception(m_error);
        m_file->commit();
    }

private:
    std::optional<PrivateFile> m_file;
    std::exception_ptr m_error;
};

VerifiedProofMedia verifiedVersion1(const QString &outputPath, const ProofPackagePreview &preview,
                                    const QString &title, const QString &description,
                                    const std::optional<QString> &gpsLatitude,
                                    const std::optional<QString> &gpsLongitude) {
    return VerifiedProofMedia{.preview = preview,
                              .title = title,
                              .description = description,
                              .downloadName = downloadNameFor(preview.mime, title),
                              .path = outputPath,
                              .gpsLatitude = gpsLatitude,
                              .gpsLongitude = gpsLongitude};
}

// Version 1 to a file without holding the media: the body streams through the
// cipher into a private file beside the output path, which takes the output
// path's place once the body opened, the envelope decoded and the fingerprint
// matched. The checks and their order are those of the unlock in memory.
// Nothing when the envelope's metadata is too long to stream.
std::optional<VerifiedProofMedia> streamVersion1ToFile(const QString &outputPath,
                                                       const QString &password,
                                                       const ProofPackagePreview &preview,
                                                       const UnlockControl *control) {
    ProofV1BodySource source = !preview.container.body().isEmpty() || !preview.sourcePath
                                   ? ProofV1BodySource::fromContainer(preview.container)
                                   : ProofV1BodySource::openFile(*preview.sourcePath);
    const SecretKey key = deriveKey(source.container(), password, control);
    throwIfCancelled(control);
    DeferredMediaFile file(outputPath);
    const std::optional<ProofV1Opened> opened = ProofV1Stream::open(
        source, key.view(), [&file](QByteArrayView bytes) { file.write(bytes); }, control);
    if (!opened)
        return std::nullopt;
    if (opened->mediaSha256 != preview.fingerprint)
        throw IntegrityError();
    throwIfCancelled(control);
    file.commit();
    return verifiedVersion1(outputPath, preview, opened->title, opened->description,
                            opened->gpsLatitude, opened->gpsLongitude);
}

// Version 1 to a file through the body opened whole, for handlers that only
// open whole bodies and for metadata too long to stream.
VerifiedProofMedia unlockVersion1ToFileWhole(const ArchiveEncryptionHandler &handler,
                                             const QString &outputPath, const QString &password,
                                             const ProofPackagePreview &preview,
                                             const UnlockControl *control) {
    const ProofSealedInner inner = openVersion1(handler, password, preview, control);
    throwIfCancelled(control);
    // Nothing reaches the output path before every check has passed, and the file
    // is private from its creation on.
    PrivateFile file(outputPath);
    file.write(inner.mediaBytes.view());
    file.commit();
    return verifiedVersion1(outputPath, preview, inner.title, inner.description, inner.gpsLatitude,
                            inner.gpsLongitude);
}

// Decoding admits versions 1 and 2 only; this guards containers built in code.
FormatError unsupportedVersion(int version) {
    return FormatError(QStringLiteral("Unsupported proof package version %1.").arg(version));
}

} // namespace

UnlockedProofPackage ProofPackageRestorer::unlock(const QString &password,
                                                  const ProofPackagePreview &preview,
                                                  const UnlockControl *control) const {
    const int version = preview.container.version();
    if (version == 2)
        return unlockVersion2ToMemory(password, preview, control);
    if (version != 1)
        throw unsupportedVersion(version);

    ProofSealedInner inner = openVersion1(encryptionHandler(), password, preview, control);
    return UnlockedProofPackage{.preview = preview,
                                .title = inner.title,
                                .description = inner.description,
                                .mediaBytes = takeMedia(std::move(inner.mediaBytes)),
                                .gpsLatitude = inner.gpsLatitude,
                                .gpsLongitude = inner.gpsLongitude};
}

VerifiedProofMedia ProofPackageRestorer::unlockToFile(const QString &outputPath,
                                                      const QString &password,
                                                      const ProofPackagePreview &preview,
                                                      const UnlockControl *control) const {
    const int version = preview.container.version();
    if (version == 2)
        return unlockVersion2ToFile(outputPath, password, preview, control);
    if (version != 1)
        throw unsupportedVersion(version);
    if (dynamic_cast<const DefaultArchiveEncryptionHandler *>(&encryptionHandler()))
        if (auto streamed = streamVersion1ToFile(outputPath, password, preview, control))
            return std::move(*streamed);
    return unlockVersion1ToFileWhole(encryptionHandler(), outputPath, password, preview, control);
}

} // namespace qvn
