// Unlocking a package: one road for every version and every sink.

#include "verifier/domain/export/proof_package_restorer.h"

#include "verifier/base/errors.h"
#include "verifier/crypto/pbkdf2.h"
#include "verifier/domain/export/package_source.h"
#include "verifier/domain/malformed_package.h"

#include <QFileInfo>

#include <optional>

namespace qvn {
namespace {

// True when every byte is in the chosen alphabet, and also for empty text. '=' is outside both
// alphabets, so padding must be stripped first; a third '=' left in the text fails here.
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
    // Every rejection below gives this one message, so the caller cannot tell which check failed.
    const auto malformed = [] {
        return FormatError(QStringLiteral("Sealed backup KDF salt is malformed."));
    };
    QByteArray text = saltB64.toLatin1();
    // toLatin1 cannot hold characters outside Latin-1, so the round trip differs for any such
    // character and the salt is refused.
    if (QString::fromLatin1(text) != saltB64)
        throw malformed();
    qsizetype padding = 0;
    // At most two '=' are stripped, the most Base64 padding can be.
    while (padding < 2 && text.endsWith('=')) {
        text.chop(1);
        ++padding;
    }
    // Padded text must total a multiple of four, so "QQ==" (2 + 2) passes and "QQ=" (2 + 1) fails.
    // A remainder of 1 is never valid Base64, since one character carries only 6 bits.
    if ((padding > 0 && (text.size() + padding) % 4 != 0) || text.size() % 4 == 1)
        throw malformed();
    // One '-' or '_' selects the URL-safe alphabet; a '+' or '/' in the same text then fails
    // isBase64Body, which is how mixed alphabets are refused.
    const bool urlSafe = text.contains('-') || text.contains('_');
    if (!isBase64Body(text, urlSafe))
        throw malformed();
    // With AbortOnBase64DecodingErrors the result converts to false on any decoding error instead
    // of yielding partial bytes.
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
    // The salt is decoded before the costly derivation, so a malformed salt fails at once. The
    // iteration count goes on exactly as the meta states it.
    const QByteArray salt = decodeSalt(kdf.salt_b64);
    return derivePbkdf2Key(kdf.iterations, password, salt, control);
}

// The package the preview was read from, standing at its first body byte. Its
// header and meta must be the previewed bytes: a file replaced or rewritten
// since it was opened is not checked against what the user was shown. The
// package is hashed as it is read when the caller asks for its digest.
PackageSource openPreviewed(const ProofPackagePreview &preview, const UnlockControl *control) {
    // Without a source path the preview came from bytes, and the container's body is a view into
    // those whole package bytes.
    PackageSource source = preview.sourcePath
                               ? PackageSource::openFile(*preview.sourcePath)
                               : PackageSource::fromBytes(preview.container.body().owner());
    // The digest starts before the head is taken, so it covers the header and meta as well as the
    // body.
    if (control && control->wantsPackageDigest())
        source.startDigest();
    QByteArray buffer;
    // `take` yields nothing when fewer bytes remain, which is treated the same as differing bytes.
    const std::optional<ByteSlice> head = source.take(preview.head.size(), buffer);
    if (!head || head->view() != QByteArrayView(preview.head))
        throw PackageChangedError();
    return source;
}

QByteArrayView metaBytesOf(const ProofPackagePreview &preview) {
    const QByteArrayView head(preview.head);
    // For example, a 14-byte head (meta length 0) gives an empty view.
    return head.size() > ProofContainer::headerLength ? head.sliced(ProofContainer::headerLength)
                                                      : QByteArrayView();
}

// The media's length where the package is long enough to hold it, else 0: a
// claim is never trusted with one allocation.
qint64 plausibleLength(const ProofPackagePreview &preview) {
    // The whole package's size is used, not the body's; for example, a claim of 10 GB in a 1 MB
    // file gives a hint of 0.
    const qint64 available = preview.sourcePath ? QFileInfo(*preview.sourcePath).size()
                                                : preview.container.body().owner().size();
    return preview.length <= available ? preview.length : 0;
}

// Hands the caller the package's digest when the unlock read all of it,
// whether it then succeeded or failed.
class DigestReport {
public:
    // The report is made in the destructor, so it runs whether the unlock returns or throws. The
    // source must outlive this object, so it is declared after the source.
    DigestReport(PackageSource &source, const UnlockControl *control)
        : m_source(source), m_control(control) {}
    ~DigestReport() {
        if (!m_control || !m_control->wantsPackageDigest())
            return;
        try {
            // Exceptions are caught because this can run during stack unwinding, where a throw
            // would end the program.
            if (std::optional<PackageDigest> digest = m_source.digestOfWhole())
                m_control->reportPackageDigest(std::move(*digest));
        } catch (const std::exception &) {
            // No digest then: the unlock's own outcome stands.
        }
    }
    // Copies are refused so that one unlock reports at most once.
    DigestReport(const DigestReport &) = delete;
    DigestReport &operator=(const DigestReport &) = delete;

private:
    PackageSource &m_source;
    const UnlockControl *m_control;
};

} // namespace

OpenedPackage ProofPackageRestorer::unlockInto(const MediaSink::Factory &makeSink,
                                               const QString &password,
                                               const ProofPackagePreview &preview,
                                               const UnlockControl *control) const {
    return readingPackageData([&] { return _unlockInto(makeSink, password, preview, control); });
}

OpenedPackage ProofPackageRestorer::_unlockInto(const MediaSink::Factory &makeSink,
                                                const QString &password,
                                                const ProofPackagePreview &preview,
                                                const UnlockControl *control) const {
    // The package is checked against the preview before the key is derived, so a changed file
    // fails without paying for the derivation.
    PackageSource source = openPreviewed(preview, control);
    const DigestReport digest(source, control);
    const SecretKey key = deriveKey(preview.container, password, control);
    // The derivation can take long; a cancel requested meanwhile stops the unlock before any body
    // byte is decrypted.
    throwIfCancelled(control);
    const auto reader = ProofPackageReader::forContainer(preview.container, metaBytesOf(preview),
                                                         source, encryptionHandler());
    const std::unique_ptr<MediaSink> sink = reader->sinkFrom(makeSink);
    OpenedPackage opened = reader->open(key.view(), *sink, control);
    // The reader yields lower-case hex and the preview's fingerprint was normalised, so a plain
    // string comparison suffices. On a mismatch the sink is destroyed uncommitted.
    if (opened.mediaSha256 != preview.fingerprint)
        throw IntegrityError(opened.mediaSha256);
    throwIfCancelled(control);
    // Committing comes last, after the fingerprint check and a final cancel check, so only
    // verified media is committed.
    sink->commit();
    return opened;
}

UnlockedProofPackage ProofPackageRestorer::unlock(const QString &password,
                                                  const ProofPackagePreview &preview,
                                                  const UnlockControl *control) const {
    QByteArray media;
    // The hint is 0 when the claimed length exceeds the package, so a false claim cannot force one
    // large allocation.
    const qint64 hint = plausibleLength(preview);
    const OpenedPackage opened = unlockInto(
        [&media, hint] { return MediaSink::toMemory(media, hint); }, password, preview, control);
    // `media` is moved only after unlockInto returned, so it holds the committed media.
    return UnlockedProofPackage{.preview = preview,
                                .title = opened.title,
                                .description = opened.description,
                                .mediaBytes = std::move(media),
                                .gpsLatitude = opened.gpsLatitude,
                                .gpsLongitude = opened.gpsLongitude};
}

VerifiedProofMedia ProofPackageRestorer::unlockToFile(const QString &outputPath,
                                                      const QString &password,
                                                      const ProofPackagePreview &preview,
                                                      const UnlockControl *control) const {
    // The same path goes both to the sink and into the result's `path`.
    return unlockVerified([&outputPath] { return MediaSink::toFile(outputPath); }, outputPath,
                          password, preview, control);
}

VerifiedProofMedia ProofPackageRestorer::unlockToKeptFile(const KeptFileTarget &target,
                                                          const QString &password,
                                                          const ProofPackagePreview &preview,
                                                          const UnlockControl *control) const {
    std::shared_ptr<KeptFile> kept;
    VerifiedProofMedia media =
        unlockVerified([&target, &kept] { return MediaSink::toKeptFile(target, kept); }, QString(),
                       password, preview, control);
    media.path = kept->path();
    media.file = std::move(kept);
    return media;
}

VerifiedProofMedia ProofPackageRestorer::unlockVerified(const MediaSink::Factory &makeSink,
                                                        const QString &path,
                                                        const QString &password,
                                                        const ProofPackagePreview &preview,
                                                        const UnlockControl *control) const {
    const OpenedPackage opened = unlockInto(makeSink, password, preview, control);
    // `file` is null here; unlockToKeptFile sets it afterwards.
    return VerifiedProofMedia{.preview = preview,
                              .title = opened.title,
                              .description = opened.description,
                              .downloadName = opened.downloadName,
                              .path = path,
                              .gpsLatitude = opened.gpsLatitude,
                              .gpsLongitude = opened.gpsLongitude,
                              .mediaSha256 = opened.mediaSha256,
                              .file = nullptr};
}

} // namespace qvn
