#include "domain/export/proof_v2_source.h"

#include "domain/errors.h"
#include "domain/export/proof_v2_codec.h"

#include <QFile>

#include <algorithm>
#include <fcntl.h>
#include <stdexcept>

namespace qvn {
namespace {

// A declared length is never trusted with one allocation: the buffer grows as
// bytes actually arrive, so a bogus length against a short file costs nothing.
constexpr qint64 readStep = 4 * 1024 * 1024;

[[noreturn]] void failTruncated() {
    throw FormatError(QStringLiteral("Proof package is truncated."));
}

} // namespace

ProofV2Source::ProofV2Source() = default;
ProofV2Source::ProofV2Source(ProofV2Source &&) noexcept = default;
ProofV2Source &ProofV2Source::operator=(ProofV2Source &&) noexcept = default;
ProofV2Source::~ProofV2Source() = default;

ProofV2Source ProofV2Source::fromBytes(QByteArray bytes) {
    ProofV2Source source;
    source.m_bytes = std::move(bytes);
    return source;
}

ProofV2Source ProofV2Source::openFile(const QString &path) {
    ProofV2Source source;
    source.m_file = std::make_unique<QFile>(path);
    if (!source.m_file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileSystemError(
            path, QStringLiteral("Cannot open %1: %2").arg(path, source.m_file->errorString()));
#ifdef POSIX_FADV_SEQUENTIAL
    // A hint: the frames are read front to back, so read ahead further.
    ::posix_fadvise(source.m_file->handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return source;
}

qint64 ProofV2Source::knownSize() const {
    return m_file ? std::max<qint64>(0, m_file->size()) : m_bytes.size();
}

ByteSlice ProofV2Source::take(qint64 offset, qint64 count, QByteArray &buffer) {
    if (m_file) {
        _readExact(count, buffer);
        return ByteSlice(buffer, 0, count);
    }
    if (offset < 0 || count < 0 || offset > m_bytes.size() || count > m_bytes.size() - offset)
        failTruncated();
    return ByteSlice(m_bytes, offset, count);
}

const char *ProofV2Source::read(qint64 offset, qint64 count, char *into) {
    if (m_file) {
        if (_readUpTo(into, count) < count)
            failTruncated();
        return into;
    }
    if (offset < 0 || count < 0 || offset > m_bytes.size() || count > m_bytes.size() - offset)
        failTruncated();
    return m_bytes.constData() + offset;
}

// The buffer grows as bytes arrive, up to `count`.
void ProofV2Source::_readExact(qint64 count, QByteArray &buffer) {
    buffer.resize(std::min(count, readStep));
    qint64 got = 0;
    while (got < count) {
        if (got == buffer.size())
            buffer.resize(std::min(count, buffer.size() * 2));
        const qint64 n = _readUpTo(buffer.data() + got, buffer.size() - got);
        got += n;
        if (got < buffer.size())
            break;
    }
    if (got < count)
        failTruncated();
}

// Asks for the missing bytes until all have arrived; a read that returns
// nothing ends the loop. Returns how many arrived.
qint64 ProofV2Source::_readUpTo(char *into, qint64 count) {
    if (!m_file->isOpen())
        throw std::logic_error("Package file is closed.");
    qint64 got = 0;
    while (got < count) {
        const qint64 n = m_file->read(into + got, count - got);
        if (n < 0)
            _failRead();
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

void ProofV2Source::_failRead() const {
    throw FileSystemError(
        m_file->fileName(),
        QStringLiteral("Cannot read %1: %2").arg(m_file->fileName(), m_file->errorString()));
}

bool ProofV2Source::readTrailing(qint64 offset) {
    if (!m_file)
        return offset != m_bytes.size();
    char byte = 0;
    const qint64 n = m_file->read(&byte, 1);
    if (n < 0)
        _failRead();
    return n == 1;
}

void ProofV2Source::close() {
    if (m_file)
        m_file->close();
}

} // namespace qvn
