/*
 * Reads a package front to back, either from a QByteArray whose views are returned directly or
 * from a file opened by openPackageFile. m_position advances by every byte delivered. Once
 * startDigest has run, every delivered byte is copied into one-mebibyte MediaPipeline blocks and
 * hashed on a worker thread. digestOfWhole closes that hash when the position reaches the size
 * seen at opening and no further byte was found. Falling short is reported by null, nullopt or a
 * shorter slice, never by an exception.
 */
#include "verifier/domain/export/package_source.h"

#include "verifier/base/errors.h"
#include "verifier/domain/export/media_pipeline.h"
#include "verifier/domain/export/package_file.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <utility>

#include <fcntl.h>

namespace qvn {
namespace {

constexpr qint64 readStep = 4 * 1024 * 1024;
// The package's digest takes its bytes in blocks of this size.
constexpr qsizetype digestBlock = 1024 * 1024;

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
    // A negative size from QFile is clamped so that remaining() never starts below zero.
    source.m_size = std::max<qint64>(0, source.m_file->size());
#ifdef POSIX_FADV_SEQUENTIAL
    // A hint: the package is read front to back, so read ahead further.
    ::posix_fadvise(source.m_file->handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return source;
}

const char *PackageSource::read(qint64 count, char *into) {
    if (!m_file) {
        // From memory, a count past the end yields null without advancing.
        if (count < 0 || count > remaining())
            return nullptr;
        const char *bytes = m_bytes.constData() + m_position;
        m_position += count;
        _hash(bytes, count);
        return bytes;
    }
    // From the file, a short read still advances the position and hashes what arrived.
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
    // A count of 20 MiB grows the buffer to 4, 8, 16, then 20 MiB, so a huge declared length
    // allocates memory only as fast as bytes arrive.
    buffer.resize(qsizetype(std::min(count, readStep)));
    qint64 got = 0;
    while (got < count) {
        if (got == buffer.size())
            buffer.resize(qsizetype(std::min(count, qint64(buffer.size()) * 2)));
        got += _readUpTo(buffer.data() + got, buffer.size() - got);
        // A read that leaves room unfilled means the file has ended.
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
    // The byte read here is neither counted in the position nor hashed; once one is found,
    // m_sawMore keeps digestOfWhole from giving a digest unless one was already given.
    const qint64 n = m_file->read(&byte, 1);
    if (n < 0)
        failRead(m_path, *m_file);
    m_sawMore = m_sawMore || n == 1;
    return n == 1;
}

void PackageSource::startDigest() {
    // Only at the start, since bytes already read cannot be hashed again; any later call does
    // nothing.
    if (!m_digest && m_position == 0)
        m_digest = std::make_unique<MediaPipeline>(MediaPipeline::Writer(), digestBlock);
}

std::optional<PackageDigest> PackageSource::digestOfWhole() {
    if (m_wholeDigest || !m_digest || m_position != m_size || m_sawMore)
        return m_wholeDigest;
    // The partly filled last block is pushed here: a 2.5 MiB package pushes two full blocks in
    // _hash and the half block now.
    if (m_digestBuffer)
        m_digest->push(0, m_digestFilled);
    m_digestBuffer = nullptr;
    // finish joins the hashing thread before the pipeline is dropped; later calls return the
    // cached digest.
    m_wholeDigest = PackageDigest{std::exchange(m_digest, nullptr)->finish(), m_size};
    return m_wholeDigest;
}

// Copies the bytes into the digest's blocks, handing each on once full.
void PackageSource::_hash(const char *bytes, qint64 count) {
    if (!m_digest)
        return;
    while (count > 0) {
        if (!m_digestBuffer) {
            // May block until hashing frees a block, and raises a hashing failure.
            m_digestBuffer = m_digest->acquire();
            m_digestFilled = 0;
        }
        const qsizetype n = qsizetype(std::min<qint64>(count, digestBlock - m_digestFilled));
        std::memcpy(m_digestBuffer + m_digestFilled, bytes, size_t(n));
        m_digestFilled += n;
        bytes += n;
        count -= n;
        if (m_digestFilled == digestBlock) {
            m_digest->push(0, digestBlock);
            m_digestBuffer = nullptr;
        }
    }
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
