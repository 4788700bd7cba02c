#pragma once

#include "verifier/base/byte_slice.h"
#include "verifier/base/unlock_control.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QFile;

namespace qvn {

class MediaPipeline;

// A package read front to back, from its bytes in memory or from its file.
// Both give the same bytes; from memory the reads are views of the package,
// from the file they are read into the caller's buffers. A read that would go
// past the end yields nothing, and each format decides what that means; a
// file that cannot be opened or read raises FileSystemError.
class PackageSource {
public:
    static PackageSource fromBytes(QByteArray bytes);
    static PackageSource openFile(const QString &path);

    PackageSource(PackageSource &&) noexcept;
    PackageSource &operator=(PackageSource &&) noexcept;
    ~PackageSource();

    // The package's size when the source was opened.
    qint64 size() const noexcept { return m_size; }
    qint64 position() const noexcept { return m_position; }
    // Bytes left up to the size known at opening.
    qint64 remaining() const noexcept { return m_size - m_position; }

    // The next `count` bytes: in memory a pointer into the package, from the
    // file the bytes read into `into` (room for `count`). Null when the
    // package ends first.
    const char *read(qint64 count, char *into);
    // The same as a slice; from the file into `buffer`, whose storage is
    // reused while nothing else shares it. A declared length is never trusted
    // with one allocation: the buffer grows as bytes arrive.
    std::optional<ByteSlice> take(qint64 count, QByteArray &buffer);
    // Up to `count` bytes, fewer only where the package ends.
    ByteSlice takeUpTo(qint64 count, QByteArray &buffer);
    // True when any byte follows the current position (from the file, one read).
    bool hasMore();

    // From here on every byte handed out is hashed as it is read (a copy, on
    // a thread of its own, so that the reads go on meanwhile); call it before
    // the first read.
    void startDigest();
    // The digest of every byte read, once the reads have reached the size
    // known at opening (and hasMore found nothing beyond); none before, or
    // without startDigest. The hash is closed by the first call that gives one.
    std::optional<PackageDigest> digestOfWhole();

private:
    PackageSource() = default;
    qint64 _readUpTo(char *into, qint64 count);
    void _hash(const char *bytes, qint64 count);

    QByteArray m_bytes;
    QString m_path;
    std::unique_ptr<QFile> m_file;
    qint64 m_size = 0;
    qint64 m_position = 0;
    std::unique_ptr<MediaPipeline> m_digest;
    char *m_digestBuffer = nullptr; // the pipeline's buffer being filled
    qsizetype m_digestFilled = 0;
    bool m_sawMore = false;
    std::optional<PackageDigest> m_wholeDigest;
};

} // namespace qvn
