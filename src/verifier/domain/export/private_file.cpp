#include "verifier/domain/export/private_file.h"

#include "verifier/base/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvn {
namespace {

constexpr int createAttempts = 16;
constexpr qsizetype maxWriteStep = qsizetype(1) << 30;
// Written bytes are handed to the storage device in windows of this size while
// writing goes on, so that the flush in `commit` finds little left to do.
constexpr qint64 writeBehindWindow = 8 * 1024 * 1024;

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

PrivateFile::PrivateFile(QString targetPath, Access access, Durability durability)
    : m_targetPath(std::move(targetPath)), m_access(access), m_durability(durability) {
    _create();
}

PrivateFile::~PrivateFile() {
    discard();
}

void PrivateFile::_create() {
    const QFileInfo target(m_targetPath);
    const QString directory = target.absolutePath();
    for (int attempt = 0; attempt < createAttempts; ++attempt) {
        const QString candidate =
            directory + QStringLiteral("/.%1.%2.part").arg(target.fileName(), randomSuffix());
        const bool ownerOnly = m_access == Access::ownerOnly;
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              ownerOnly ? S_IRUSR | S_IWUSR : 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temporaryPath = candidate;
            // The umask may only have taken bits away; make the mode exactly 0600.
            if (ownerOnly && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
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
    // A whole-file clone shares the blocks (btrfs, XFS); only from the start
    // of both files.
    if (m_written == 0 && ::lseek(sourceFd, 0, SEEK_CUR) == 0 &&
        ::ioctl(m_fd, FICLONE, sourceFd) == 0) {
        m_written = ::lseek(sourceFd, 0, SEEK_END);
        return;
    }
    for (;;) {
        const ssize_t copied =
            ::copy_file_range(sourceFd, nullptr, m_fd, nullptr, size_t(maxWriteStep), 0);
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
    _copyByReading(sourceFd);
}

void PrivateFile::_copyByReading(int sourceFd) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(sourceFd, buffer.data(), buffer.size());
        if (got == 0)
            return;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileSystemError(
                QString(), QStringLiteral("Cannot read the media: %1").arg(qt_error_string(errno)));
        }
        write(QByteArrayView(buffer.data(), got));
    }
}

void PrivateFile::commit() {
    if (m_fd < 0)
        _fail(QStringLiteral("commit"), EBADF);
    const bool durable = m_durability == Durability::durable;
    if (durable && ::fsync(m_fd) != 0)
        _fail(QStringLiteral("flush"), errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        _fail(QStringLiteral("close"), errno);
    if (::rename(QFile::encodeName(m_temporaryPath).constData(),
                 QFile::encodeName(m_targetPath).constData()) != 0)
        _fail(QStringLiteral("move into place"), errno);
    m_committed = true;
    if (durable)
        syncDirectory(QFileInfo(m_targetPath).absolutePath());
}

void PrivateFile::discard() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_committed && !m_temporaryPath.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
        m_temporaryPath.clear();
    }
}

void PrivateFile::_fail(const QString &action, int error) const {
    const QString path = m_temporaryPath.isEmpty() ? m_targetPath : m_temporaryPath;
    throw FileSystemError(
        path, QStringLiteral("Cannot %1 %2: %3").arg(action, path, qt_error_string(error)));
}

} // namespace qvn
