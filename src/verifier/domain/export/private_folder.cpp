#include "verifier/domain/export/private_folder.h"

#include "verifier/base/errors.h"
#include "verifier/base/run_leftovers.h"
#include "verifier/domain/export/private_file.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn {
namespace {

constexpr char lockName[] = ".lock";
constexpr int maxDepth = 16;

// A folder, not a link, that only this user can change (or the system for
// it): owned by this user or root, and writable by no one else unless sticky.
bool isSafeParent(const QString &path) {
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    const bool owner = info.st_uid == ::geteuid() || info.st_uid == 0;
    const bool shared = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return S_ISDIR(info.st_mode) && owner && (!shared || (info.st_mode & S_ISVTX));
}

// A folder, not a link, of this user's that no one else may even read.
bool isPrivateDirectory(const QString &path) {
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString runtimeParent() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return QDir::isAbsolutePath(runtime) && isPrivateDirectory(runtime) ? runtime : QString();
}

QString cacheParent(bool create) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!QDir::isAbsolutePath(cache))
        return {};
    const QString path = cache + QStringLiteral("/quorvane");
    if (create) {
        QDir().mkpath(cache);
        ::mkdir(QFile::encodeName(path).constData(), 0700);
    }
    return isPrivateDirectory(path) ? path : QString();
}

// Removes what the folder open at `fd` holds, entry by entry, relative to it:
// links are removed, never followed.
void removeContents(int fd, int depth) {
    DIR *dir = ::fdopendir(::dup(fd));
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat info {};
        if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(info.st_mode)) {
            ::unlinkat(fd, name, 0);
            continue;
        }
        const int inner = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner >= 0 && depth < maxDepth)
            removeContents(inner, depth + 1);
        if (inner >= 0)
            ::close(inner);
        ::unlinkat(fd, name, AT_REMOVEDIR);
    }
    ::closedir(dir);
}

// Whether the folder `name` in the folder open at `parentFd` is a private
// folder of this user's whose run is gone; removes it when so.
bool removeIfStale(int parentFd, const char *name) {
    struct stat info {};
    if (::fstatat(parentFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 07777) != 0700)
        return false;
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened {};
    const int lock = ::openat(fd, lockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat lockInfo {};
    // The very folder judged above, and a lock file of this user's that no run holds.
    const bool stale = ::fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev &&
                       opened.st_ino == info.st_ino && lock >= 0 && ::fstat(lock, &lockInfo) == 0 &&
                       S_ISREG(lockInfo.st_mode) && lockInfo.st_uid == ::geteuid() &&
                       ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    if (stale) {
        removeContents(fd, 0);
        ::unlinkat(parentFd, name, AT_REMOVEDIR);
    }
    if (lock >= 0)
        ::close(lock);
    ::close(fd);
    return stale;
}

int removeStaleIn(const QString &parent) {
    const int fd = ::open(QFile::encodeName(parent).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const QByteArray prefix = QFile::encodeName(PrivateFolder::prefix());
    int removed = 0;
    if (DIR *dir = ::fdopendir(::dup(fd))) {
        while (const dirent *entry = ::readdir(dir)) {
            if (std::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) == 0 &&
                removeIfStale(fd, entry->d_name))
                ++removed;
        }
        ::closedir(dir);
    }
    ::close(fd);
    return removed;
}

// The lock of a new folder: taken on a file under a passing name, then given
// the name ".lock", so that no other run ever finds ".lock" unlocked while
// this one lives. Returns the locked descriptor.
int lockFolder(const QByteArray &folder) {
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return -1;
    const QByteArray passing = QByteArrayLiteral(".lock.") + PrivateFile::randomSuffix().toLatin1();
    int fd = ::openat(dirFd, passing.constData(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
                    ::renameat(dirFd, passing.constData(), dirFd, lockName) != 0)) {
        const int error = errno;
        ::unlinkat(dirFd, passing.constData(), 0);
        ::close(fd);
        fd = -1;
        errno = error;
    }
    const int error = errno;
    ::close(dirFd);
    errno = error;
    return fd;
}

} // namespace

QString PrivateFolder::parentDirectory() {
    const QString temp = QDir::tempPath();
    if (isSafeParent(temp))
        return temp;
    if (const QString runtime = runtimeParent(); !runtime.isEmpty())
        return runtime;
    if (const QString cache = cacheParent(true); !cache.isEmpty())
        return cache;
    throw FileSystemError(temp, QStringLiteral("Cannot create a private directory: %1 is shared "
                                               "with other users and no private folder is at hand")
                                    .arg(temp));
}

std::unique_ptr<PrivateFolder> PrivateFolder::create() {
    const QString parent = parentDirectory();
    QByteArray folder = QFile::encodeName(parent + QLatin1Char('/') + prefix() + "XXXXXX");
    int lockFd = -1;
    if (::mkdtemp(folder.data())) {
        lockFd = lockFolder(folder);
        if (lockFd < 0) {
            const int error = errno;
            ::rmdir(folder.constData());
            errno = error;
        }
    }
    if (lockFd < 0)
        throw FileSystemError(parent, QStringLiteral("Cannot create a private directory in %1: %2")
                                          .arg(parent, qt_error_string(errno)));
    const QString path = QFile::decodeName(folder);
    return std::unique_ptr<PrivateFolder>(
        new PrivateFolder(path, lockFd, RunLeftovers::add(path, RunLeftovers::Kind::folder)));
}

PrivateFolder::PrivateFolder(QString path, int lockFd, quint64 leftover)
    : m_path(std::move(path)), m_lockFd(lockFd), m_leftover(leftover) {}

PrivateFolder::~PrivateFolder() {
    RunLeftovers::forget(m_leftover);
    ::close(m_lockFd);
}

void PrivateFolder::remove() noexcept {
    if (m_removed)
        return;
    m_removed = true;
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        removeContents(fd, 0); // the lock file too: the lock stays held until the object goes
        ::close(fd);
    }
    ::rmdir(QFile::encodeName(m_path).constData());
    RunLeftovers::forget(std::exchange(m_leftover, 0));
}

int PrivateFolder::removeStale() noexcept {
    try {
        QStringList parents;
        for (const QString &parent : {isSafeParent(QDir::tempPath()) ? QDir::tempPath() : QString(),
                                      runtimeParent(), cacheParent(false)}) {
            if (!parent.isEmpty() && !parents.contains(parent))
                parents << parent;
        }
        int removed = 0;
        for (const QString &parent : parents)
            removed += removeStaleIn(parent);
        return removed;
    } catch (...) {
        return 0;
    }
}

} // namespace qvn
