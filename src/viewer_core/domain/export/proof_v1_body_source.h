#pragma once

#include "domain/export/proof_container.h"

#include <QString>

#include <memory>

class QFile;

namespace qvn {

// Where the sealed body of a version-1 package is read from, front to back:
// the body of a container in memory, or the package file after its header and
// meta, which are read and decoded again (the file may have changed since it
// was inspected). Only the header and meta are ever held; the body is read in
// the pieces the caller asks for.
class ProofV1BodySource {
public:
    static ProofV1BodySource fromContainer(const ProofContainer &container);
    // Failures of opening or reading (FileSystemError) and of decoding the
    // header and meta (ProofContainer::decode: FormatError, TypeMismatchError)
    // pass on.
    static ProofV1BodySource openFile(const QString &path);

    ProofV1BodySource(ProofV1BodySource &&) noexcept;
    ProofV1BodySource &operator=(ProofV1BodySource &&) noexcept;
    ~ProofV1BodySource();

    // The container, with an empty body when it was read from a file.
    const ProofContainer &container() const noexcept { return m_container; }
    // The body's length in bytes.
    qint64 size() const noexcept { return m_size; }
    // The next `count` bytes of the body: in memory a pointer into the body,
    // from the file the bytes read into `scratch`. Null when the body ends
    // first (the file shrank). Raises FileSystemError when reading fails.
    const char *next(qint64 count, char *scratch);

private:
    explicit ProofV1BodySource(ProofContainer container);

    ProofContainer m_container;
    std::unique_ptr<QFile> m_file;
    qint64 m_size = 0;
    qint64 m_position = 0;
};

} // namespace qvn
