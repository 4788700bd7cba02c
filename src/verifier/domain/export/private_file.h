#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

namespace qvn {

class KeptFile;

// A file readable and writable by its owner only (mode 0600) until it takes
// its place at `targetPath`, so it can neither follow a planted link nor be
// opened by anyone else in between. Where the kernel allows it (O_TMPFILE),
// the file has no name at all while it is written: a run that is killed
// leaves nothing of it behind. Elsewhere it is created under a fresh hidden
// name beside the target with O_CREAT | O_EXCL | O_NOFOLLOW, which the run
// lists among its leftovers (RunLeftovers). `commit` puts it over `targetPath`
// (link or rename, then the mode `Access` asks for); until then the target is
// untouched. `keep` holds it open instead, for reading by descriptor. A
// durable file is flushed to the storage device first (long writes are handed
// to the device window by window as they go, so the flush is short); a
// throwaway one, removed again within the run, is not. A file that was
// neither committed nor kept is removed when the object goes away, on every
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
    // Whether the file may be written without a name (O_TMPFILE) where the
    // kernel and the file system allow it, or always under a hidden name.
    enum class Staging { unnamedWherePossible, named };

    explicit PrivateFile(QString targetPath, Access access = Access::ownerOnly,
                         Durability durability = Durability::durable,
                         Staging staging = Staging::unnamedWherePossible);
    ~PrivateFile();
    PrivateFile(const PrivateFile &) = delete;
    PrivateFile &operator=(const PrivateFile &) = delete;

    void write(QByteArrayView bytes);
    // Appends the whole file open at `sourceFd`, from its first byte, in the
    // kernel (reflink or copy_file_range where the file systems allow, else by
    // reading and writing). The offset of `sourceFd` is left as it was.
    void copyFrom(int sourceFd);
    // fsync (when durable), into place over the target, then the mode of
    // `Access`; the object then owns nothing.
    void commit();
    // Hands the written file over, still open and not in place: readable
    // through the result's descriptor and path, committed later or never.
    std::shared_ptr<KeptFile> keep();
    // Closes and removes the file now (also done by the destructor).
    void discard() noexcept;

    // A random word for fresh hidden names beside a target.
    static QString randomSuffix();
    // Best effort: makes a rename inside `directory` durable.
    static void syncDirectory(const QString &directory);

    const QString &targetPath() const noexcept { return m_targetPath; }
    // The hidden name the file is written under; empty while it has none.
    const QString &temporaryPath() const noexcept { return m_temporaryPath; }
    // Where the file can be read while it is written: its descriptor's path
    // ("/proc/self/fd/N") or its hidden name.
    QString readablePath() const;
    bool isUnnamed() const noexcept { return m_fd >= 0 && m_temporaryPath.isEmpty(); }
    bool isCommitted() const noexcept { return m_committed; }

private:
    void _create(Staging staging);
    bool _createUnnamed(const QString &directory);
    void _createNamed(const QString &directory);
    std::shared_ptr<KeptFile> _release(bool renumber);
    void _writeBehind();
    void _copyByReading(int sourceFd, qint64 offset);
    [[noreturn]] void _fail(const QString &action, int error) const;

    QString m_targetPath;
    Access m_access;
    Durability m_durability;
    QString m_temporaryPath;
    quint64 m_leftover = 0; // the hidden name's listing in RunLeftovers
    int m_fd = -1;
    bool m_committed = false;
    qint64 m_written = 0;
    qint64 m_handedOver = 0; // bytes already handed to the device for writing
};

} // namespace qvn
