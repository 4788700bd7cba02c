#include "verifier/domain/export/package_source.h"

#include "verifier/base/errors.h"
#include "verifier/domain/export/package_file.h"

#include <QFile>

#include <algorithm>
#include <utility>

#include <fcntl.h>

namespace qvn {
namespace {

constexpr qint64 readStep = 4 * 1024 * 1024;

[[noreturn]] void failRead(const QString &path, const QFile &file) {
    throw FileSystemError(path, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
}

} // namespace

PackageSource::PackageSource(PackageSource &&) noexcept = default;
PackageSource &PackageSource::operator=(PackageSource &&) noexcept = default;
PackageSource::~PackageSource() = default;

PackageSource PackageSource::fromBytes(QByteArray bytes) {
    PackageSource source;
    source.m_bytes = std::move(bytes);
    source.m_size = source.m_bytes.size();
    return source;
}

PackageSource PackageSource::openFile(const QString &path) {
    PackageSource source;
    source.m_path = path;
    source.m_file = openPackageFile(path);
    source.m_size = std::max<qint64>(0, source.m_file->size());
#ifdef POSIX_FADV_SEQUENTIAL
    // A hint: the package is read front to back, so read ahead further.
    ::posix_fadvise(source.m_file->handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return source;
}

const char *PackageSource::read(qint64 count, char *into) {
    if (!m_file) {
        if (count < 0 || count > remaining())
            return nullptr;
        const char *bytes = m_bytes.constData() + m_position;
        m_position += count;
        _hash(bytes, count);
        return bytes;
    }
    if (_readUpTo(into, count) < count)
        return nullptr;
    return into;
}

std::optional<ByteSlice> PackageSource::take(qint64 count, QByteArray &buffer) {
    if (count < 0)
        return std::nullopt;
    const ByteSlice slice = takeUpTo(count, buffer);
    if (slice.size() < count)
        return std::nullopt;
    return slice;
}

ByteSlice PackageSource::takeUpTo(qint64 count, QByteArray &buffer) {
    if (!m_file) {
        const qsizetype n = qsizetype(std::clamp<qint64>(count, 0, remaining()));
        const ByteSlice slice(m_bytes, qsizetype(m_position), n);
        m_position += n;
        _hash(slice.data(), n);
        return slice;
    }
    buffer.resize(qsizetype(std::min(count, readStep)));
    qint64 got = 0;
    while (got < count) {
        if (got == buffer.size())
            buffer.resize(qsizetype(std::min(count, qint64(buffer.size()) * 2)));
        got += _readUpTo(buffer.data() + got, buffer.size() - got);
        if (got < buffer.size())
            break;
    }
    return ByteSlice(buffer, 0, qsizetype(got));
}

bool PackageSource::hasMore() {
    if (!m_file) {
        m_sawMore = m_sawMore || m_position < m_bytes.size();
        return m_position < m_bytes.size();
    }
    char byte = 0;
    const qint64 n = m_file->read(&byte, 1);
    if (n < 0)
        failRead(m_path, *m_file);
    m_sawMore = m_sawMore || n == 1;
    return n == 1;
}

void PackageSource::startDigest() {
    if (!m_digest && m_position == 0)
        m_digest = std::make_unique<Sha256>();
}

std::optional<PackageDigest> PackageSource::digestOfWhole() {
    if (!m_wholeDigest && m_digest && m_position == m_size && !m_sawMore)
        m_wholeDigest = PackageDigest{std::exchange(m_digest, nullptr)->finishHex(), m_size};
    return m_wholeDigest;
}

void PackageSource::_hash(const char *bytes, qint64 count) {
    if (m_digest && count > 0)
        m_digest->update(QByteArrayView(bytes, count));
}

// Asks for the missing bytes until all have arrived; a read that returns
// nothing ends the loop. Returns how many arrived.
qint64 PackageSource::_readUpTo(char *into, qint64 count) {
    qint64 got = 0;
    while (got < count) {
        const qint64 n = m_file->read(into + got, count - got);
        if (n < 0)
            failRead(m_path, *m_file);
        if (n == 0)
            break;
        got += n;
    }
    m_position += got;
    _hash(into, got);
    return got;
}

} // namespace qvn
