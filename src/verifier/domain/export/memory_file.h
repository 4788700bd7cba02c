#pragma once

#include <QByteArrayView>
#include <QString>

namespace qvn {

// A file that lives in memory only (memfd_create): it has no name in any
// folder, is never written to a disk by this program, and is gone with its
// last descriptor. Its only name is `path()`, "/proc/self/fd/N" of this
// process, valid while the object lives. Failures raise FileSystemError.
class MemoryFile {
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    // Appends `bytes`.
    void write(QByteArrayView bytes);
    // Drops everything written.
    void clear() noexcept;
    QString path() const;
    qint64 size() const noexcept { return m_size; }

private:
    int m_fd = -1;
    qint64 m_size = 0;
};

} // namespace qvn
