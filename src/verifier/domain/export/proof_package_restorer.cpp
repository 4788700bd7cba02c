/*
 * Reads a package's fixed 14-byte header and its meta, from a file or from bytes already in
 * memory, and turns them into a preview. The preview holds the decoded container, the normalised
 * media fingerprint, the MIME type, the claimed length, any proof record and the exact header and
 * meta bytes. An unlock later compares those bytes against the package. File reads go through
 * _readExact, which tells a short file apart from an I/O error. It also removes unlocked media
 * from disk.
 */
#include "verifier/domain/export/proof_package_restorer.h"

#include "verifier/base/errors.h"
#include "verifier/domain/export/package_file.h"
#include "verifier/domain/malformed_package.h"
#include "verifier/domain/proof/proof_manifest.h"

#include <QFile>
#include <QFileDevice>
#include <QtEndian>

#include <stdexcept>

namespace qvn {

ProofPackageRestorer::ProofPackageRestorer(
    std::shared_ptr<const ArchiveEncryptionHandler> encryptionHandler)
    : m_encryptionHandler(std::move(encryptionHandler)) {}

// --- Inspection --------------------------------------------------------------

ProofPackagePreview ProofPackageRestorer::inspectFile(const QString &path) const {
    // Unbuffered, so that nothing past the meta is read. The file is closed when it goes
    // out of scope, on success and on every failure.
    const std::unique_ptr<QFile> opened = openPackageFile(path);
    // The unique_ptr owns the file, so this reference is valid only inside this function.
    QFile &file = *opened;
    QByteArray buffer = _readExact(file, headerLength);
    // Only the length is used here; magic and version are judged later, when inspect() decodes the
    // whole buffer.
    const qint64 metaLength = ProofContainerHeader::read(buffer).metaLength;
    // Judged before magic and version, so that no file makes us read more than the cap.
    if (metaLength > maxMetaLength)
        throw FormatError(QStringLiteral("Proof package header is too large."));
    // A length of 0 reads nothing; anything past the meta stays unread, so the preview's body is
    // empty.
    const QByteArray meta = _readExact(file, metaLength);
    buffer.reserve(headerLength + metaLength);
    // The buffer now holds exactly header plus meta, which is the form decode() accepts without a
    // body.
    buffer.append(meta);
    const ProofPackagePreview inspected = inspect(buffer);
    // The same preview with the source path filled in, so an unlock reopens this file instead of
    // using in-memory bytes.
    return ProofPackagePreview{inspected.container, inspected.fingerprint, inspected.mime,
                               inspected.length,    inspected.record,      path,
                               inspected.head};
}

ProofPackagePreview ProofPackageRestorer::inspect(const QByteArray &bytes) {
    return readingPackageData([&bytes] { return _inspect(bytes); });
}

// Decoding fails first on a malformed container; the fingerprint is then the only meta field whose
// failure is turned into a FormatError here.
ProofPackagePreview ProofPackageRestorer::_inspect(const QByteArray &bytes) {
    const ProofContainer container = ProofContainer::decode(bytes);
    const ProofContainerMeta &meta = container.meta();

    // A record that does not parse, for whatever reason, is a package without one.
    std::optional<ProofRecord> record;
    if (meta.proof) {
        try {
            // Every exception is swallowed, so a bad proof record never fails inspection and
            // leaves `record` empty.
            record = ProofRecord::fromJson(*meta.proof);
        } catch (...) {
            record.reset();
        }
    }

    QString fingerprint;
    try {
        // normalizeHex64 raises InvalidArgumentError for a value that is not 64 hexadecimal
        // digits; it is reported as a malformed package.
        fingerprint = normalizeHex64(meta.media.sha256);
    } catch (const InvalidArgumentError &) {
        throw FormatError(
            QStringLiteral("Sealed backup header carries an invalid media fingerprint."));
    }
    // The header is read a second time only to learn where the meta ends. With bytes holding a
    // body, `head` leaves the body out.
    const qsizetype headLength =
        headerLength + qsizetype(ProofContainerHeader::read(bytes).metaLength);
    return ProofPackagePreview{container, fingerprint,  meta.media.mime,       meta.media.len,
                               record,    std::nullopt, bytes.left(headLength)};
}

// Loops because a read may return fewer bytes than asked for; for example, 14 bytes can arrive as
// 8 and then 6.
QByteArray ProofPackageRestorer::_readExact(QIODevice &file, qint64 count) {
    QByteArray buffer(count, Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < count) {
        const qint64 got = file.read(buffer.data() + filled, count - filled);
        // A negative count is a device error, reported with the file's name when the device is a
        // file.
        if (got < 0) {
            const auto *fileDevice = qobject_cast<const QFileDevice *>(&file);
            const QString path = fileDevice ? fileDevice->fileName() : QString();
            throw FileSystemError(
                path, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        }
        // End of data before `count` bytes means the package is shorter than its header claims.
        if (got == 0)
            throw FormatError(QStringLiteral("Proof package header is truncated."));
        filled += got;
    }
    return buffer;
}

// --- Verified media ----------------------------------------------------------

void VerifiedProofMedia::deleteMedia() const {
    // A kept file only loses its name; its descriptor stays open for the remaining copies of this
    // value.
    if (this->file) {
        this->file->removeName();
        return;
    }
    QFile file(path);
    if (!file.exists())
        return;
    // A remove that fails while the file has meanwhile gone counts as success.
    if (!file.remove() && file.exists())
        throw FileSystemError(path,
                              QStringLiteral("Cannot delete %1: %2").arg(path, file.errorString()));
}

// Unlocking is in proof_package_unlock.cpp.

} // namespace qvn
