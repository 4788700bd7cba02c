#pragma once

#include "verifier/domain/export/private_file.h"

#include <QString>

#include <mutex>

namespace qvn {

// A written file held open by its descriptor (PrivateFile::keep): read through
// `path()`, it gives the bytes that were written whatever becomes of any name
// it had, replaced or removed. It has a name only where it was staged under
// one, and that name goes with the object (or with `removeName`) unless
// `publish` moved the file over its target, which then is the user's file.
// Every copy of a VerifiedProofMedia shares one KeptFile: the descriptor stays
// open until the last of them goes. Thread-safe.
class KeptFile {
public:
    KeptFile(int fd, QString stagingName, quint64 leftover, QString targetPath,
             PrivateFile::Access access, PrivateFile::Durability durability);
    ~KeptFile();
    KeptFile(const KeptFile &) = delete;
    KeptFile &operator=(const KeptFile &) = delete;

    int descriptor() const noexcept { return m_fd; }
    // "/proc/self/fd/N", which opens the very file this object holds (as any
    // file: Qt's image reader and GStreamer read it so); the staging name
    // where /proc is not mounted.
    const QString &path() const noexcept { return m_path; }
    // The path the file was staged for.
    const QString &targetPath() const noexcept { return m_targetPath; }
    // The hidden name the file still has; empty when it has none.
    QString stagingName() const;

    // Puts the file over its target (flushed first when durable; by a link
    // of the descriptor when it has no name, else by renaming its name) and
    // gives it the mode its Access asks for. Raises FileSystemError, and
    // std::logic_error when it was published already.
    void publish();
    bool isPublished() const;
    // Removes the staging name now; a name already gone is no failure.
    void removeName() noexcept;

private:
    void _removeNameLocked() noexcept;
    [[noreturn]] void _fail(const QString &action, const QString &path, int error) const;

    const int m_fd;
    const QString m_targetPath;
    const PrivateFile::Access m_access;
    const PrivateFile::Durability m_durability;
    QString m_path;
    mutable std::mutex m_mutex;
    QString m_stagingName;
    quint64 m_leftover;
    bool m_published = false;
};

// The mode a file gets that `access` describes: 0600, or 0666 less the
// process's umask (read without changing it).
unsigned int finalFileMode(PrivateFile::Access access);

// "/proc/self/fd/N" when that path opens the file held at `fd`, else empty.
QString descriptorPath(int fd);

} // namespace qvn
