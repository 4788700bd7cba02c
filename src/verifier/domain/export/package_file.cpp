/*
 * Opens package paths through a raw descriptor so that the file's type is checked before any read
 * could block, then gives the descriptor to an unbuffered QFile. looksLikePackage tries the
 * extension first. It then falls back to reading the magic through the same opener, and takes any
 * failure to open as no package.
 */
#include "verifier/domain/export/package_file.h"

#include "verifier/base/errors.h"
#include "verifier/domain/export/proof_container.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn {
namespace {

[[noreturn]] void failOpen(const QString &path, const QString &reason) {
    throw FileSystemError(path, QStringLiteral("Cannot open %1: %2").arg(path, reason));
}

} // namespace

bool hasPackageExtension(const QString &path) {
    // Only the part after the last dot counts: "a.QVNPROOF" matches, "a.qvnproof.bak" does not.
    return QFileInfo(path).suffix().compare(QLatin1String(packageExtension), Qt::CaseInsensitive) ==
           0;
}

bool looksLikePackage(const QString &path) {
    if (hasPackageExtension(path))
        return true;
    try {
        const QByteArrayView magic(ProofContainer::magic);
        const std::unique_ptr<QFile> file = openPackageFile(path);
        return file->read(magic.size()) == magic;
    } catch (const FileSystemError &) {
        return false;
    }
}

std::unique_ptr<QFile> openPackageFile(const QString &path) {
    // O_NONBLOCK makes opening a FIFO that has no writer return at once; O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        failOpen(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    // fstat checks the descriptor that was actually opened, not whatever the path names later.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const int flags = regular ? ::fcntl(fd, F_GETFL) : -1;
    if (!regular || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        failOpen(path, QStringLiteral("not a regular file"));
    }
    auto file = std::make_unique<QFile>(path); // keeps the name for messages
    // On success QFile owns the descriptor; on failure it is closed here.
    if (!file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        failOpen(path, file->errorString());
    }
    return file;
}

std::optional<qint64> regularFileSize(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return info.size();
}

} // namespace qvn
