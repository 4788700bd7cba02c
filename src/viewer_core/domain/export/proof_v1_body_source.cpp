/*
 * Supplies a version-1 package's sealed body piece by piece, either from a container already in
 * memory or from the package file read sequentially. openFile reads the header and the meta it
 * declares, decodes them as a container, and leaves the file at the body's start. next then hands
 * out consecutive ranges, as pointers into the body array or read into the caller's scratch
 * buffer. m_position and m_size track how much of the body has been handed out.
 */
#include "domain/export/proof_v1_body_source.h"

#include "domain/errors.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <fcntl.h>

namespace qvn {
namespace {

[[noreturn]] void failRead(const QFile &file) {
    throw FileSystemError(
        file.fileName(),
        QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
}

// Up to `count` bytes into `out`; fewer only at the end of the file.
qint64 readUpTo(QFile &file, char *out, qint64 count) {
    qint64 got = 0;
    // Loops because one read may return fewer bytes than asked; a zero return is the end of the
    // file and stops early.
    while (got < count) {
        const qint64 n = file.read(out + got, count - got);
        if (n < 0)
            failRead(file);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

void append(QFile &file, QByteArray &bytes, qint64 count) {
    const qsizetype start = bytes.size();
    // The array grows by the full count first, then shrinks to what was actually read, so a short
    // file leaves no unread bytes at its end.
    bytes.resize(start + count);
    bytes.resize(start + readUpTo(file, bytes.data() + start, count));
}

} // namespace

ProofV1BodySource::ProofV1BodySource(ProofContainer container)
    : m_container(std::move(container)) {}
ProofV1BodySource::ProofV1BodySource(ProofV1BodySource &&) noexcept = default;
ProofV1BodySource &ProofV1BodySource::operator=(ProofV1BodySource &&) noexcept = default;
ProofV1BodySource::~ProofV1BodySource() = default;

ProofV1BodySource ProofV1BodySource::fromContainer(const ProofContainer &container) {
    ProofV1BodySource source(container);
    source.m_size = container.body().size();
    return source;
}

// The header and meta are decoded exactly as a whole file would be: a file too
// short for either gives decoding the same bytes, and so the same failure.
ProofV1BodySource ProofV1BodySource::openFile(const QString &path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw FileSystemError(path,
                              QStringLiteral("Cannot open %1: %2").arg(path, file->errorString()));
    QByteArray head;
    append(*file, head, ProofContainer::headerLength);
    if (head.size() == ProofContainer::headerLength) {
        // The meta length is the big-endian 32-bit value at byte 10 of the header; it is capped by
        // the bytes left in the file, so a huge declared length cannot force a huge read.
        const qint64 declared = qFromBigEndian<quint32>(head.constData() + 10);
        const qint64 available = std::max<qint64>(0, file->size() - head.size());
        append(*file, head, std::min(declared, available));
    }
    ProofV1BodySource source(ProofContainer::decode(head));
    // Everything after the header and meta counts as body, never less than zero.
    source.m_size = std::max<qint64>(0, file->size() - head.size());
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(file->handle(), 0, 0, POSIX_FADV_SEQUENTIAL); // a hint: larger read-ahead
#endif
    source.m_file = std::move(file);
    return source;
}

const char *ProofV1BodySource::next(qint64 count, char *scratch) {
    // A range running past the body's end returns null and leaves the position unchanged.
    if (count > m_size - m_position)
        return nullptr;
    if (!m_file) {
        const char *bytes = m_container.body().data() + m_position;
        m_position += count;
        return bytes;
    }
    // A short read means the file ended before its expected size; null is returned and the
    // position stays put.
    if (readUpTo(*m_file, scratch, count) < count)
        return nullptr;
    m_position += count;
    return scratch;
}

} // namespace qvn
