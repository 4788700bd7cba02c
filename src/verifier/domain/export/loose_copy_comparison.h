#pragma once

#include "verifier/base/unlock_control.h"
#include "verifier/domain/export/proof_package_restorer.h"

#include <QString>

#include <optional>

namespace qvn {

// What comparing a loose file's fingerprint with those a package names found.
// Fingerprints only: a header is plain text that anyone can write, and
// whether the owner's signature covers a fingerprint is the record's
// Signature check's to say (CheckedLooseCopy joins the two).
enum class LooseCopyVerdict {
    sameBytes,      // the file's fingerprint is the package's (and the record's, if any)
    differentBytes, // the file's fingerprint is neither
    recordDisagrees // the package's fingerprint and its record's differ: no file can be
                    // the media of both, whatever the file's fingerprint
};

// A loose file compared with the fingerprints a package names: its header's
// and its record's. Nothing is decrypted and no password is needed.
struct LooseCopyComparison {
    QString filePath;
    QString fileSha256; // 64 lower-case hexadecimal digits
    qint64 fileSize = 0;
    QString packageSha256; // the container's fingerprint, normalised
    // The signed manifest's media_sha256: normalised, or as read (trimmed)
    // when it is not 32-byte hex; none for a package without a record.
    std::optional<QString> recordSha256;
    bool matchesPackage = false;
    bool matchesRecord = false; // false without a record
    LooseCopyVerdict verdict = LooseCopyVerdict::differentBytes;

    // Fingerprints the file at `path` as it streams (never held whole) and
    // compares it with the package's and the record's fingerprints.
    // Synchronous, thread-safe and free of shared state: run it on a worker.
    // The file is opened as a package is (a regular file only; a FIFO, a
    // device or a folder is refused at once without blocking). `control`
    // (optional) receives the bytes done out of the file's size and may
    // cancel between blocks.
    //
    // Raises FileSystemError naming `path` when the file cannot be opened or
    // read, and CancelledError ("The comparison was cancelled.") on cancel.
    static LooseCopyComparison compare(const QString &path, const ProofPackagePreview &preview,
                                       const UnlockControl *control = nullptr);
};

// "sameBytes", "differentBytes", "recordDisagrees".
QString looseCopyVerdictName(LooseCopyVerdict verdict);

} // namespace qvn
