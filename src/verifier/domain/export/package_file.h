#pragma once

#include <QString>

#include <memory>
#include <optional>

class QFile;

namespace qvn {

// Opens `path` for reading as a package, unbuffered. Only a regular file is a
// package: anything else (a FIFO, a device, a folder) is refused at once
// without blocking, as the file is opened non-blocking and its type checked
// before anything is read. Raises FileSystemError naming `path`.
std::unique_ptr<QFile> openPackageFile(const QString &path);

// The extension packages are known by, compared in any letter case.
inline constexpr const char *packageExtension = "qvnproof";
// Whether `path` ends in ".qvnproof" in any letter case.
bool hasPackageExtension(const QString &path);
// Whether `path` is taken for a package: by its extension, or else by the
// package magic at the start of a regular file (read without blocking; a file
// that cannot be read is no package).
bool looksLikePackage(const QString &path);
// The size of the regular file at `path` (following links); none for anything
// else or nothing.
std::optional<qint64> regularFileSize(const QString &path);

} // namespace qvn
