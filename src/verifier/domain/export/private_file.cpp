#include "verifier/domain/export/private_file.h"

#include "verifier/base/errors.h"
#include "verifier/base/run_leftovers.h"
#include "verifier/domain/export/kept_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn {
namespace {

constexpr int createAttempts = 16;
constexpr qsizetype maxWriteStep = qsizetype(1) << 30;
// Written bytes are handed to the storage device in windows of this size while
// writing goes on, so that the flush in `commit` finds little left to do.
constexpr qint64 writeBehindWindow = 8 * 1024 * 1024;

QString reasonFor(int error) {
    if (error == EFBIG)
        return QStringLiteral("the file would pass this program's file size limit, ulimit -f");
    return qt_error_string(error);
}

// Descriptors of kept files get numbers that rise from one file to the next,
// so that "/proc/self/fd/N" names one file only during a run (a later file
// would otherwise take the number, and the path, of one just closed). Back to
// the lower half of the allowed range when the top is reached.
int freshNumber(int fd) {
    static std::atomic<int> next{0};
    rlimit limit{};
    const int top = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 1048576
                        ? int(limit.rlim_cur)
                        : 1048576;
    const int bottom = std::max(64, top / 2);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int floor = next.load();
        if (floor < bottom || floor >= top)
            floor = bottom;
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, floor);
        if (moved >= 0) {
            next.store(moved + 1);
            ::close(fd);
            return moved;
        }
        next.store(bottom);
    }
    return fd; // every number above is taken: keep the one it has
}

} // namespace

QString PrivateFile::randomSuffix() {
    return QString::number(QRandomGenerator::system()->generate64(), 36);
}

void PrivateFile::syncDirectory(const QString &directory) {
    const int fd =
        ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

PrivateFile::PrivateFile(QString targetPath, Access access, Durability durability, Staging staging)
    : m_targetPath(std::move(targetPath)), m_access(access), m_durability(durability) {
    _create(staging);
}

PrivateFile::~PrivateFile() {
    discard();
}

QString PrivateFile::readablePath() const {
    const QString byDescriptor = m_fd >= 0 ? descriptorPath(m_fd) : QString();
    return byDescriptor.isEmpty() ? m_temporaryPath : byDescriptor;
}

void PrivateFile::_create(Staging staging) {
    const QString directory = QFileInfo(m_targetPath).absolutePath();
    if (staging == Staging::unnamedWherePossible && _createUnnamed(directory))
        return;
    _createNamed(directory);
}

// An O_TMPFILE in the target's folder, used only where its descriptor's path
// works (the link into place goes through it). False where the kernel or the
// file system refuses: the caller stages under a name instead.
bool PrivateFile::_createUnnamed(const QString &directory) {
    const int fd = ::open(QFile::encodeName(directory).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EROFS)
            _fail(QStringLiteral("create"), errno); // naming it would fail alike
        return false;
    }
    if (descriptorPath(fd).isEmpty() || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void PrivateFile::_createNamed(const QString &directory) {
    const QString name = QFileInfo(m_targetPath).fileName();
    for (int attempt = 0; attempt < createAttempts; ++attempt) {
        const QString candidate =
            directory + QStringLiteral("/.%1.%2.part").arg(name, randomSuffix());
        const int fd =
            ::open(QFile::encodeName(candidate).constData(),
                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            m_fd = fd;
            m_temporaryPath = candidate;
            m_leftover = RunLeftovers::add(candidate, RunLeftovers::Kind::file);
            // The umask may only have taken bits away; make the mode exactly 0600.
            if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
                const int error = errno;
                discard(); // the constructor fails, so no destructor will remove it
                m_temporaryPath = candidate;
                _fail(QStringLiteral("set the mode of"), error);
            }
            return;
        }
        if (errno != EEXIST) {
            m_temporaryPath = candidate;
            _fail(QStringLiteral("create"), errno);
        }
    }
    m_temporaryPath = directory;
    _fail(QStringLiteral("find a free temporary name in"), EEXIST);
}

void PrivateFile::write(QByteArrayView bytes) {
    if (m_fd < 0)
        _fail(QStringLiteral("write to"), EBADF);
    const char *data = bytes.data();
    for (qsizetype left = bytes.size(); left > 0;) {
        const ssize_t written = ::write(m_fd, data, size_t(qMin(left, maxWriteStep)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            _fail(QStringLiteral("write to"), errno);
        }
        data += written;
        left -= written;
        m_written += written;
    }
    _writeBehind();
}

// Starts the device writing the last full window without waiting for it; a
// failure here is no failure of the file (the flush in `commit` judges that).
void PrivateFile::_writeBehind() {
    if (m_durability == Durability::throwaway || m_written - m_handedOver < writeBehindWindow)
        return;
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(m_fd, m_handedOver, m_written - m_handedOver, SYNC_FILE_RANGE_WRITE);
#endif
    m_handedOver = m_written;
}

void PrivateFile::copyFrom(int sourceFd) {
    if (m_fd < 0)
        _fail(QStringLiteral("write to"), EBADF);
    // A whole-file clone shares the blocks (btrfs, XFS); only into an empty file.
    if (m_written == 0 && ::ioctl(m_fd, FICLONE, sourceFd) == 0) {
        struct stat source {};
        m_written = ::fstat(sourceFd, &source) == 0 ? qint64(source.st_size) : 0;
        ::lseek(m_fd, 0, SEEK_END);
        return;
    }
    loff_t offset = 0;
    for (;;) {
        const ssize_t copied =
            ::copy_file_range(sourceFd, &offset, m_fd, nullptr, size_t(maxWriteStep), 0);
        if (copied > 0) {
            m_written += copied;
            _writeBehind();
            continue;
        }
        if (copied == 0)
            return;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            break; // across file systems on old kernels, or not supported here
        _fail(QStringLiteral("write to"), errno);
    }
    _copyByReading(sourceFd, offset);
}

void PrivateFile::_copyByReading(int sourceFd, qint64 offset) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::pread(sourceFd, buffer.data(), buffer.size(), off_t(offset));
        if (got == 0)
            return;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileSystemError(
                QString(), QStringLiteral("Cannot read the media: %1").arg(qt_error_string(errno)));
        }
        write(QByteArrayView(buffer.data(), got));
        offset += got;
    }
}

std::shared_ptr<KeptFile> PrivateFile::keep() {
    return _release(true);
}

void PrivateFile::commit() {
    const std::shared_ptr<KeptFile> file = _release(false);
    file->publish(); // a failure removes the file with `file`
    m_committed = true;
}

// Hands the descriptor and the hidden name over: this object owns nothing after.
std::shared_ptr<KeptFile> PrivateFile::_release(bool renumber) {
    if (m_fd < 0)
        _fail(QStringLiteral("keep"), EBADF);
    const int fd = std::exchange(m_fd, -1);
    return std::make_shared<KeptFile>(
        renumber ? freshNumber(fd) : fd, std::exchange(m_temporaryPath, QString()),
        std::exchange(m_leftover, 0), m_targetPath, m_access, m_durability);
}

void PrivateFile::discard() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporaryPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
        m_temporaryPath.clear();
    }
    RunLeftovers::forget(std::exchange(m_leftover, 0));
}

void PrivateFile::_fail(const QString &action, int error) const {
    const QString path = m_temporaryPath.isEmpty() ? m_targetPath : m_temporaryPath;
    throw FileSystemError(path,
                          QStringLiteral("Cannot %1 %2: %3").arg(action, path, reasonFor(error)));
}

} // namespace qvn
