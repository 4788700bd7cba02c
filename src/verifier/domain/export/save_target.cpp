/*
 * Decides whether media may be saved at a chosen path, and puts it there by way of a private file.
 * saveTargetProblem returns a message for the first problem it finds, checking the entry itself,
 * then the package, then whether the file is writable, then its folder. moveIntoPlace and
 * saveBytes run it again just before the destination is replaced, since the file system may have
 * changed since the first check.
 */
#include "verifier/domain/export/save_target.h"

#include "verifier/base/errors.h"
#include "verifier/domain/export/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

namespace qvn {

namespace {

bool isSameFile(const QFileInfo &a, const QFileInfo &b) {
    // Both must exist for their canonical paths to be compared, so two missing paths never count
    // as the same file.
    return a.exists() && b.exists() && a.canonicalFilePath() == b.canonicalFilePath();
}

std::optional<QString> folderProblem(const QString &destination, const QFileInfo &folder) {
    if (!folder.exists())
        return QStringLiteral("cannot save to %1: the folder %2 does not exist")
            .arg(destination, folder.filePath());
    if (!folder.isDir())
        return QStringLiteral("cannot save to %1: %2 is not a folder")
            .arg(destination, folder.filePath());
    if (!folder.isWritable())
        return QStringLiteral("cannot save to %1: the folder %2 is not writable")
            .arg(destination, folder.filePath());
    return std::nullopt;
}

// What stands at `destination` itself, links not followed: nothing, a
// regular file, or something that must not be replaced.
std::optional<QString> entryProblem(const QString &destination) {
    struct stat entry {};
    // An lstat failure, as when nothing stands there, counts as no problem, and so does a regular
    // file.
    if (::lstat(QFile::encodeName(destination).constData(), &entry) != 0 || S_ISREG(entry.st_mode))
        return std::nullopt;
    if (S_ISLNK(entry.st_mode))
        return QStringLiteral("cannot save to %1: it is a link").arg(destination);
    if (S_ISDIR(entry.st_mode))
        return QStringLiteral("cannot save to %1: it is a folder").arg(destination);
    return QStringLiteral("cannot save to %1: it is not a regular file").arg(destination);
}

} // namespace

std::optional<QString> saveTargetProblem(const QString &destination, const QString &package) {
    const QFileInfo target(destination);
    if (const std::optional<QString> problem = entryProblem(destination))
        return problem;
    // Saving over the package being read would replace it.
    if (isSameFile(target, QFileInfo(package)))
        return QStringLiteral("cannot save to %1: it is the package itself").arg(destination);
    if (target.exists() && !target.isWritable())
        return QStringLiteral("cannot save to %1: the file is not writable").arg(destination);
    return folderProblem(destination, QFileInfo(target.absolutePath()));
}

QString stagingPathBeside(const QString &destination) {
    const QFileInfo target(destination);
    // The staging name is hidden and random and sits in the destination's own folder, so the
    // rename stays on one file system; photo.jpg becomes .photo.jpg.<suffix>.verified.
    return QDir(target.absolutePath())
        .filePath(
            QStringLiteral(".%1.%2.verified").arg(target.fileName(), PrivateFile::randomSuffix()));
}

void moveIntoPlace(const QString &staged, const QString &destination, const QString &package) {
    if (const std::optional<QString> problem = saveTargetProblem(destination, package))
        throw FileSystemError(destination, *problem);
    // rename replaces an existing destination in a single step; errno is read straight after it
    // for the message.
    if (::rename(QFile::encodeName(staged).constData(),
                 QFile::encodeName(destination).constData()) != 0)
        throw FileSystemError(
            destination,
            QStringLiteral("cannot save to %1: %2").arg(destination, qt_error_string(errno)));
    PrivateFile::syncDirectory(QFileInfo(destination).absolutePath());
}

void saveBytes(const QByteArray &bytes, const QString &destination, const QString &package) {
    // Checked before anything is created, so a rejected target leaves no file behind.
    if (const std::optional<QString> problem = saveTargetProblem(destination, package))
        throw FileSystemError(destination, *problem);
    // Private (0600, and without a name where the kernel allows) until it
    // takes the destination's place; removed on every failure.
    PrivateFile file(destination, PrivateFile::Access::asUmaskAllows);
    file.write(bytes);
    // Judged again just before: what stands there may have changed meanwhile.
    if (const std::optional<QString> problem = saveTargetProblem(destination, package))
        throw FileSystemError(destination, *problem);
    file.commit();
}

} // namespace qvn
