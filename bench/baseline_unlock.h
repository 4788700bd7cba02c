#pragma once

#include <QByteArrayView>
#include <QString>

namespace qvn::bench {

// The plainest correct unlock of a package file into `outputPath`, on one
// thread, as the yardstick for the viewer's own: read 1 MiB, decrypt it with
// OpenSSL's AES-256-GCM, feed it to one incremental SHA-256, write it, repeat;
// then check the tag(s) and the fingerprint and (with `sync`) flush the file to
// the storage device. Returns the media's SHA-256 as hex; aborts on any failure.
QString baselineUnlockV2(const QString &packagePath, QByteArrayView key, const QString &outputPath,
                         bool sync);
QString baselineUnlockV1(const QString &packagePath, QByteArrayView key, const QString &outputPath,
                         bool sync);

} // namespace qvn::bench
