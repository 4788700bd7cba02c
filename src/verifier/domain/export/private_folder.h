#pragma once

#include <QString>

#include <memory>

namespace qvn {

// A folder of this run for the plaintext of an unlock: made 0700 (mkdtemp)
// under a parent where no one else can take it away, and locked for as long as
// the object lives (flock on its file ".lock", taken before the lock file has
// its name). A later run tells by the free lock that the run which made a
// folder is gone, however it ended (killed, out of memory, crashed), and
// removes the folder with what it holds.
class PrivateFolder {
public:
    // The name of every such folder starts so.
    static QString prefix() { return QStringLiteral("quorvane_viewer_"); }

    // A new folder under parentDirectory(). Raises FileSystemError.
    static std::unique_ptr<PrivateFolder> create();
    ~PrivateFolder(); // releases the lock; the folder stays unless removed
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    const QString &path() const noexcept { return m_path; }
    // Removes the folder and what it holds (links removed, never followed).
    void remove() noexcept;

    // Where private folders go: the temporary folder (TMPDIR) when it is a
    // folder, not a link, owned by this user or the system and either
    // writable by its owner alone or sticky (/tmp); else XDG_RUNTIME_DIR when
    // it is this user's alone; else a 0700 folder "quorvane" in the user's
    // cache folder. Raises FileSystemError when none of them will do.
    static QString parentDirectory();
    // Removes this user's folders of runs that are gone, in each place
    // parentDirectory() may choose: only folders named with the prefix,
    // owned by this user, of mode 0700 and no link (judged with lstat),
    // whose lock file can be locked. Returns how many were removed.
    static int removeStale() noexcept;

private:
    PrivateFolder(QString path, int lockFd, quint64 leftover);

    QString m_path;
    int m_lockFd;
    quint64 m_leftover;
    bool m_removed = false;
};

} // namespace qvn
