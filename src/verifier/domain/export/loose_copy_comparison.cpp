/*
 * Compares a file on disk with a proof package's fingerprint and its record's media_sha256.
 * fingerprintFile streams the file in 1 MiB blocks through Sha256, reporting progress and checking
 * for cancellation. comparable brings both expected hashes into one form. compare fills a
 * LooseCopyComparison whose verdict verdictFor derives from the three hashes.
 */
#include "verifier/domain/export/loose_copy_comparison.h"

#include "verifier/base/errors.h"
#include "verifier/crypto/sha256.h"
#include "verifier/domain/export/package_file.h"
#include "verifier/domain/proof/proof_manifest.h"

#include <QFile>

#include <algorithm>

namespace qvn {

namespace {

constexpr qint64 blockBytes = 1024 * 1024;

struct FileFingerprint {
    QString sha256;
    qint64 size = 0;
};

void throwIfComparisonCancelled(const UnlockControl *control) {
    if (control && control->isCancelled())
        throw CancelledError(QStringLiteral("The comparison was cancelled."));
}

FileFingerprint fingerprintFile(const QString &path, const UnlockControl *control) {
    const std::unique_ptr<QFile> file = openPackageFile(path);
    const qint64 total = file->size();
    Sha256 hash;
    QByteArray block(blockBytes, Qt::Uninitialized);
    qint64 done = 0;
    reportProgress(control, 0, total);
    for (;;) {
        throwIfComparisonCancelled(control);
        const qint64 got = file->read(block.data(), blockBytes);
        if (got < 0)
            throw FileSystemError(
                path, QStringLiteral("Cannot read %1: %2").arg(path, file->errorString()));
        if (got == 0)
            break;
        hash.update(QByteArrayView(block.constData(), got));
        done += got;
        // The total is raised to what has been read when the file grows during the read, so done
        // never exceeds the total.
        reportProgress(control, done, std::max(done, total));
    }
    // The size returned is the count of bytes actually hashed, not the size seen before reading.
    return {hash.finishHex(), done};
}

// Normalised when it is 32-byte hex, otherwise trimmed as read.
QString comparable(const QString &fingerprint) {
    try {
        return normalizeHex64(fingerprint);
    } catch (const InvalidArgumentError &) {
        // A fingerprint that is not 64 hex digits is kept as trimmed text, so it only fails to
        // match instead of ending the comparison.
        return fingerprint.trimmed();
    }
}

LooseCopyVerdict verdictFor(const LooseCopyComparison &comparison) {
    // A record that disagrees with the package outranks any file match: with record A, package B
    // and file B the verdict is recordDisagrees.
    if (comparison.recordSha256 && *comparison.recordSha256 != comparison.packageSha256)
        return LooseCopyVerdict::recordDisagrees;
    return comparison.matchesPackage ? LooseCopyVerdict::sameBytes
                                     : LooseCopyVerdict::differentBytes;
}

} // namespace

LooseCopyComparison LooseCopyComparison::compare(const QString &path,
                                                 const ProofPackagePreview &preview,
                                                 const UnlockControl *control) {
    const FileFingerprint file = fingerprintFile(path, control);
    LooseCopyComparison comparison;
    comparison.filePath = path;
    comparison.fileSha256 = file.sha256;
    comparison.fileSize = file.size;
    comparison.packageSha256 = comparable(preview.fingerprint);
    if (preview.record)
        comparison.recordSha256 = comparable(preview.record->manifest.media_sha256);
    comparison.matchesPackage = comparison.fileSha256 == comparison.packageSha256;
    // Without a record, recordSha256 is empty and never equals the file hash, so matchesRecord is
    // false.
    comparison.matchesRecord = comparison.recordSha256 == comparison.fileSha256;
    comparison.verdict = verdictFor(comparison);
    return comparison;
}

QString looseCopyVerdictName(LooseCopyVerdict verdict) {
    switch (verdict) {
    case LooseCopyVerdict::sameBytes:
        return QStringLiteral("sameBytes");
    case LooseCopyVerdict::differentBytes:
        return QStringLiteral("differentBytes");
    case LooseCopyVerdict::recordDisagrees:
        // Breaks to the return below, which also answers for any value outside the enumerators.
        break;
    }
    return QStringLiteral("recordDisagrees");
}

} // namespace qvn
