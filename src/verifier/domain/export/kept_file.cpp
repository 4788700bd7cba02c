/*
 * Manages a written file held open by descriptor until it is published or dropped. The constructor
 * picks a /proc/self/fd path for reading. publish renames the staging name over the target, first
 * linking the descriptor to a hidden name when the file has none. removeName and the destructor
 * unlink any staging name and drop its RunLeftovers entry. A mutex guards the staging name,
 * leftover id and published flag.
 */
#include "verifier/domain/export/kept_file.h"

#include "verifier/base/errors.h"
#include "verifier/base/run_leftovers.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn {
namespace {

// The umask, from /proc/self/status ("Umask:\t0022"): asking umask(2) would
// change it for every thread meanwhile. 022 where it cannot be read.
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            bool ok = false;
            // Other lines leave ok false. The value after the six-character label is read as
            // octal, so "Umask:\t0022" gives 022; only permission bits are kept.
            const uint mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&ok, 8) : 0;
            if (ok)
                return mode_t(mask & 0777);
        }
    }
    return 022;
}

} // namespace

unsigned int finalFileMode(PrivateFile::Access access) {
    if (access == PrivateFile::Access::ownerOnly)
        return S_IRUSR | S_IWUSR;
    return 0666 & ~currentUmask();
}

QString descriptorPath(int fd) {
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    struct stat byPath {};
    struct stat held {};
    // Device and inode must match, so the path is used only when /proc really resolves it to the
    // held file. A stat failure or a missing /proc gives empty.
    if (::stat(QFile::encodeName(path).constData(), &byPath) != 0 || ::fstat(fd, &held) != 0 ||
        byPath.st_dev != held.st_dev || byPath.st_ino != held.st_ino)
        return {};
    return path;
}

KeptFile::KeptFile(int fd, QString stagingName, quint64 leftover, QString targetPath,
                   PrivateFile::Access access, PrivateFile::Durability durability)
    : m_fd(fd), m_targetPath(std::move(targetPath)), m_access(access), m_durability(durability),
      m_stagingName(std::move(stagingName)), m_leftover(leftover) {
    m_path = descriptorPath(m_fd);
    if (m_path.isEmpty())
        m_path = m_stagingName;
}

KeptFile::~KeptFile() {
    removeName();
    ::close(m_fd);
}

QString KeptFile::stagingName() const {
    const std::lock_guard lock(m_mutex);
    return m_stagingName;
}

bool KeptFile::isPublished() const {
    const std::lock_guard lock(m_mutex);
    return m_published;
}

void KeptFile::removeName() noexcept {
    const std::lock_guard lock(m_mutex);
    _removeNameLocked();
}

void KeptFile::_removeNameLocked() noexcept {
    if (!m_stagingName.isEmpty())
        ::unlink(QFile::encodeName(m_stagingName).constData());
    m_stagingName.clear();
    // std::exchange hands over the id and leaves 0 behind, so a second call does not pass the same
    // id again.
    RunLeftovers::forget(std::exchange(m_leftover, 0));
}

void KeptFile::publish() {
    const std::lock_guard lock(m_mutex);
    if (m_published)
        throw std::logic_error("The file is in place already.");
    const bool durable = m_durability == PrivateFile::Durability::durable;
    // The flush comes before the rename, so a durable target is replaced only by data already
    // synced.
    if (durable && ::fsync(m_fd) != 0)
        _fail(QStringLiteral("flush"), m_targetPath, errno);
    const bool unnamed = m_stagingName.isEmpty();
    if (unnamed) {
        // No name yet: a hidden one beside the target, only for the rename below.
        const QFileInfo target(m_targetPath);
        const QString hidden =
            target.absolutePath() +
            QStringLiteral("/.%1.%2.part").arg(target.fileName(), PrivateFile::randomSuffix());
        // AT_SYMLINK_FOLLOW makes linkat follow the /proc/self/fd link to the open file, which
        // gives an unnamed file a name.
        if (::linkat(AT_FDCWD, QFile::encodeName(descriptorPath(m_fd)).constData(), AT_FDCWD,
                     QFile::encodeName(hidden).constData(), AT_SYMLINK_FOLLOW) != 0)
            _fail(QStringLiteral("move into place"), m_targetPath, errno);
        m_stagingName = hidden;
        // Recorded with RunLeftovers like a staging name, and forgotten again once the rename
        // succeeds.
        m_leftover = RunLeftovers::add(hidden, RunLeftovers::Kind::file);
    }
    if (::rename(QFile::encodeName(m_stagingName).constData(),
                 QFile::encodeName(m_targetPath).constData()) != 0) {
        // errno is saved first because the unlink in _removeNameLocked can overwrite it.
        const int error = errno;
        if (unnamed) // the name made above; a staging name stays the file's
            _removeNameLocked();
        _fail(QStringLiteral("move into place"), m_targetPath, error);
    }
    // After the rename the name is the target's. Clearing it keeps removeName and the destructor
    // from unlinking the user's file.
    RunLeftovers::forget(std::exchange(m_leftover, 0));
    m_stagingName.clear();
    m_published = true;
    // 0600 until here; a copy for the user gets the umask's mode once in place.
    if (m_access == PrivateFile::Access::asUmaskAllows)
        ::fchmod(m_fd, finalFileMode(m_access));
    if (durable)
        PrivateFile::syncDirectory(QFileInfo(m_targetPath).absolutePath());
}

void KeptFile::_fail(const QString &action, const QString &path, int error) const {
    throw FileSystemError(
        path, QStringLiteral("Cannot %1 %2: %3").arg(action, path, qt_error_string(error)));
}

} // namespace qvn
