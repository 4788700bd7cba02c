#pragma once

#include "support/v1_package_sealer.h"

#include <QByteArray>
#include <QString>

namespace qvn::test {

// Seals a version-1 package of `mediaLength` bytes of generated media straight
// into a file, holding no more than one step of the media at a time: the body is
// encrypted as a stream and its tag written into place at the end. Uses the
// options' password, salt, iterations, nonce, MIME type, sealed metadata and
// proof record; the damage options are not applied. Aborts the process if the
// file cannot be written.
struct SealedV1File {
    QByteArray key;      // the derived 32-byte key
    QString mediaSha256; // 64 lower-case hexadecimal digits
    qint64 fileSize = 0;
};
SealedV1File sealV1ToFile(const QString &path, qint64 mediaLength,
                          const V1SealOptions &options = {});

// Generated media: a fixed pseudo-random pattern, each 1 MiB step stamped with
// its index so that no two steps are alike. Fills `chunk` with the bytes at
// [offset, offset + size).
void fillGeneratedMedia(qint64 offset, qint64 size, QByteArray &chunk);

} // namespace qvn::test
