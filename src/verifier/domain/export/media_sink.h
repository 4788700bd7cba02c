#pragma once

#include "verifier/domain/export/kept_file.h"
#include "verifier/domain/export/private_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

namespace qvn {

class MemoryFile;

// A private file staged for `path` and kept open once written (see
// PrivateFile and KeptFile).
struct KeptFileTarget {
    QString path;
    PrivateFile::Access access = PrivateFile::Access::ownerOnly;
    PrivateFile::Durability durability = PrivateFile::Durability::throwaway;
    PrivateFile::Staging staging = PrivateFile::Staging::unnamedWherePossible;
};

// Where the media of an unlock goes, chunk by chunk in order, while the reader
// still checks the package. Nothing a sink received may be trusted before
// `commit`, which the caller makes once every check has passed; a sink that is
// destroyed uncommitted drops what it received.
class MediaSink {
public:
    using Factory = std::function<std::unique_ptr<MediaSink>()>;

    virtual ~MediaSink() = default;
    virtual void write(QByteArrayView bytes) = 0;
    virtual void commit() = 0;
    // False for a sink that drops what it receives: nobody needs to write.
    virtual bool keepsMedia() const { return true; }

    // Into a private file beside `path` that replaces `path` on commit
    // (PrivateFile): the viewer's own throwaway copy, or a destination the
    // user chose. Failures raise FileSystemError as they happen.
    static std::unique_ptr<MediaSink>
    toFile(const QString &path, PrivateFile::Access access = PrivateFile::Access::ownerOnly,
           PrivateFile::Durability durability = PrivateFile::Durability::durable);
    // Into a private file staged for `target.path` that is kept open on
    // commit (PrivateFile::keep): `kept`, which must outlive the sink,
    // receives it. Nothing is at the path until the caller publishes the file.
    static std::unique_ptr<MediaSink> toKeptFile(const KeptFileTarget &target,
                                                 std::shared_ptr<KeptFile> &kept);
    // Into memory: on commit the media is moved into `media`, which must
    // outlive the sink. `capacityHint`: the media length where it is known to
    // be plausible, else 0.
    static std::unique_ptr<MediaSink> toMemory(QByteArray &media, qint64 capacityHint = 0);
    // Into `file`, a file in memory only; what the sink received is dropped
    // again unless it is committed.
    static std::unique_ptr<MediaSink> toMemoryFile(std::shared_ptr<MemoryFile> file);
    // Nowhere: for a check that only needs the fingerprint.
    static std::unique_ptr<MediaSink> discarding();
    // The sink `make` creates, with every failure of creating it or writing to
    // it held back until `commit`: for formats whose media is written only
    // after their checks. A failed write drops the sink and the rest of the media.
    static std::unique_ptr<MediaSink> deferringFailures(const Factory &make);
};

} // namespace qvn
