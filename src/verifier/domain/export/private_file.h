#pragma once

#include <QByteArrayView>
#include <QString>

namespace qvn {

// A file readable and writable by its owner only (mode 0600), created under a
// fresh hidden name in the directory of `targetPath` with O_CREAT | O_EXCL |
// O_NOFOLLOW, so it can neither follow a planted link nor be opened by anyone
// else in between. `commit` renames it over `targetPath`; until then the
// target is untouched. A durable file is flushed to the storage device first
// (long writes are handed to the device window by window as they go, so the
// flush is short); a throwaway one, removed again within the run, is not. A
// file that was not committed is removed when the object goes away, on every
// path.
//
// Failures raise FileSystemError with the operating system's reason.
class PrivateFile {
public:
    // Who may read the file once it is in place: its owner only (0600), or
    // whoever the user's umask lets (a copy the user saves for later use).
    enum class Access { ownerOnly, asUmaskAllows };
    // Whether the file must survive a crash of the machine once committed.
    enum class Durability { durable, throwaway };

    explicit PrivateFile(QString targetPath, Access access = Access::ownerOnly,
                         Durability durability = Durability::durable);
    ~PrivateFile();
    PrivateFile(const PrivateFile &) = delete;
    PrivateFile &operator=(const PrivateFile &) = delete;

    void write(QByteArrayView bytes);
    // Appends the rest of the file open at `sourceFd` (from its current
    // offset) in the kernel, by reflink or copy_file_range where the file
    // systems allow, else by reading and writing.
    void copyFrom(int sourceFd);
    // fsync (when durable), close and rename over the target; the object then owns nothing.
    void commit();
    // Closes and removes the temporary file now (also done by the destructor).
    void discard() noexcept;

    // A random word for fresh hidden names beside a target.
    static QString randomSuffix();
    // Best effort: makes a rename inside `directory` durable.
    static void syncDirectory(const QString &directory);

    const QString &targetPath() const noexcept { return m_targetPath; }
    const QString &temporaryPath() const noexcept { return m_temporaryPath; }
    bool isCommitted() const noexcept { return m_committed; }

private:
    void _create();
    void _writeBehind();
    void _copyByReading(int sourceFd);
    [[noreturn]] void _fail(const QString &action, int error) const;

    QString m_targetPath;
    Access m_access;
    Durability m_durability;
    QString m_temporaryPath;
    int m_fd = -1;
    bool m_committed = false;
    qint64 m_written = 0;
    qint64 m_handedOver = 0; // bytes already handed to the device for writing
};

} // namespace qvn
