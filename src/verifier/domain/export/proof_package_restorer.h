#pragma once

#include "verifier/base/errors.h"
#include "verifier/base/unlock_control.h"
#include "verifier/domain/export/proof_container.h"
#include "verifier/domain/export/proof_package_reader.h"
#include "verifier/domain/proof/proof_manifest.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;

namespace qvn {

class ArchiveEncryptionHandler;

// What inspection yields: the decoded header and meta (body empty when read from
// a file), the normalised fingerprint, MIME type, length and the proof record.
// `head` keeps the header and meta bytes as read: an unlock checks that it
// opens the same package.
struct ProofPackagePreview {
    ProofContainer container;
    QString fingerprint;
    QString mime;
    qint64 length = 0;
    std::optional<ProofRecord> record;
    std::optional<QString> sourcePath;
    QByteArray head;
};

// An unlock to memory.
struct UnlockedProofPackage {
    ProofPackagePreview preview;
    QString title;
    QString description;
    QByteArray mediaBytes;
    std::optional<QString> gpsLatitude;
    std::optional<QString> gpsLongitude;
};

// An unlock to a file: `path` holds exactly the verified media, and
// `mediaSha256` is the fingerprint computed over it as it was decrypted.
// When the media is kept open (`file`, unlockToKeptFile), `path` is the
// descriptor's path: it reads the verified bytes for as long as a copy of this
// value lives, whatever happens to any name the file had, and the file itself
// has no name where the kernel allows it.
struct VerifiedProofMedia {
    ProofPackagePreview preview;
    QString title;
    QString description;
    QString downloadName;
    QString path; // the file holding the media; empty when it went nowhere
    std::optional<QString> gpsLatitude;
    std::optional<QString> gpsLongitude;
    QString mediaSha256;
    std::shared_ptr<KeptFile> file; // shared by every copy; none for a path alone

    // Removes the media's name: the kept file's staging name (its descriptor
    // closes with the last copy of this value), or the file at `path`. A file
    // already gone is no failure. Raises std::runtime_error when an existing
    // file cannot be removed.
    void deleteMedia() const;
};

// Inspects and unlocks packages. Synchronous and free of mutable state: callers
// run it on a worker thread, and concurrent calls do not interfere.
//
// Both unlocks run the same road: the package (its file, or the bytes it was
// inspected from) must still begin with the previewed header and meta, else
// PackageChangedError; the key is derived from the previewed meta; the
// version's reader opens the body into a sink; the media's fingerprint must be
// the previewed one (IntegrityError); only then is the sink committed.
class ProofPackageRestorer {
public:
    static constexpr qsizetype headerLength = 14;
    static constexpr qint64 maxMetaLength = 8388608;

    explicit ProofPackageRestorer(
        std::shared_ptr<const ArchiveEncryptionHandler> encryptionHandler);
    virtual ~ProofPackageRestorer() = default;

    // Reads header and meta only, from a regular file (anything else is
    // refused without blocking). Raises FormatError for a malformed package
    // (a value of the wrong type included); FileSystemError passes through.
    // Virtual so that a test can hold an inspection where a slow disk would.
    virtual ProofPackagePreview inspectFile(const QString &path) const;
    static ProofPackagePreview inspect(const QByteArray &bytes);

    UnlockedProofPackage unlock(const QString &password, const ProofPackagePreview &preview,
                                const UnlockControl *control = nullptr) const;
    VerifiedProofMedia unlockToFile(const QString &outputPath, const QString &password,
                                    const ProofPackagePreview &preview,
                                    const UnlockControl *control = nullptr) const;
    // The same into a private file staged for `target.path` and kept open
    // (MediaSink::toKeptFile): the result's `file` holds it and `path` reads it.
    VerifiedProofMedia unlockToKeptFile(const KeptFileTarget &target, const QString &password,
                                        const ProofPackagePreview &preview,
                                        const UnlockControl *control = nullptr) const;
    // The same into the sink `makeSink` creates, which writes to `path` (or
    // nowhere: `path` empty).
    VerifiedProofMedia unlockVerified(const MediaSink::Factory &makeSink, const QString &path,
                                      const QString &password, const ProofPackagePreview &preview,
                                      const UnlockControl *control = nullptr) const;

    // The same road into any sink (memory, a file, nowhere); returns what the
    // body yielded once `sink` is committed.
    OpenedPackage unlockInto(const MediaSink::Factory &makeSink, const QString &password,
                             const ProofPackagePreview &preview,
                             const UnlockControl *control = nullptr) const;

    const ArchiveEncryptionHandler &encryptionHandler() const { return *m_encryptionHandler; }

private:
    static ProofPackagePreview _inspect(const QByteArray &bytes);
    OpenedPackage _unlockInto(const MediaSink::Factory &makeSink, const QString &password,
                              const ProofPackagePreview &preview,
                              const UnlockControl *control) const;
    static QByteArray _readExact(QIODevice &file, qint64 count);

    std::shared_ptr<const ArchiveEncryptionHandler> m_encryptionHandler;
};

} // namespace qvn
