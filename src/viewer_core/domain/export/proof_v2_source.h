#pragma once

#include "domain/byte_slice.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;

namespace qvn {

// Where a version-2 package is read from: the whole package in memory, read at
// explicit offsets, or a file read strictly from its start. Both give the same
// bytes and the same failures; from a file the offsets only keep the two alike.
// Reading failures are FormatError "Proof package is truncated.";
// a file that cannot be opened or read raises FileSystemError.
class ProofV2Source {
public:
    static ProofV2Source fromBytes(QByteArray bytes);
    static ProofV2Source openFile(const QString &path);

    ProofV2Source(ProofV2Source &&) noexcept;
    ProofV2Source &operator=(ProofV2Source &&) noexcept;
    ~ProofV2Source();

    bool isFile() const noexcept { return m_file != nullptr; }
    // The package's size in bytes as far as it is known up front (0 if not).
    qint64 knownSize() const;

    // The next `count` bytes at `offset`. In memory a view of the package bytes;
    // from the file they are read into `buffer` (its storage is reused while
    // nothing else shares it) and the result is a view of it.
    ByteSlice take(qint64 offset, qint64 count, QByteArray &buffer);
    // The same for a caller's buffer of at least `count` bytes: in memory a
    // pointer into the package bytes, from the file the bytes read into `into`.
    const char *read(qint64 offset, qint64 count, char *into);
    // True when the source holds any byte at or after `offset`.
    bool readTrailing(qint64 offset);
    // Closes the file (if any); further reads fail.
    void close();

private:
    ProofV2Source();
    void _readExact(qint64 count, QByteArray &buffer);
    qint64 _readUpTo(char *into, qint64 count);
    [[noreturn]] void _failRead() const;

    QByteArray m_bytes;
    std::unique_ptr<QFile> m_file;
};

} // namespace qvn
