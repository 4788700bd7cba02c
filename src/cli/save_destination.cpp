/*
 * Checks, before any unlock, whether a path can take the saved media: not a folder, not the
 * package, writable if it exists, and inside an existing writable folder. The first failed check
 * gives the message.
 */
#include "save_destination.h"

#include <QFileInfo>

namespace qvn::cli {

namespace {

bool isSameFile(const QFileInfo &a, const QFileInfo &b) {
    // Both must exist, since canonicalFilePath is empty for a missing file and two missing paths
    // would otherwise compare equal.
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

} // namespace

std::optional<QString> saveDestinationProblem(const QString &destination, const QString &package) {
    const QFileInfo target(destination);
    if (target.isDir())
        return QStringLiteral("cannot save to %1: it is a folder").arg(destination);
    if (isSameFile(target, QFileInfo(package)))
        return QStringLiteral("cannot save to %1: it is the package itself").arg(destination);
    if (target.exists() && !target.isWritable())
        return QStringLiteral("cannot save to %1: the file is not writable").arg(destination);
    // absolutePath is the containing folder, so a relative name like "out.mp4" is checked against
    // the working folder.
    return folderProblem(destination, QFileInfo(target.absolutePath()));
}

} // namespace qvn::cli
