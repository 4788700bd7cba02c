#pragma once

// What the version-2 codec tests share: generated media, sealed metadata of an
// exact size, and a base class that writes packages and unlocks them from bytes
// or from a file.

#include "support/package_writer.h"
#include "support/v2_package_sealer.h"
#include "verifier/base/unlock_control.h"
#include "verifier/domain/export/proof_v2_codec.h"

#include <QObject>
#include <QTemporaryDir>

#include <optional>

namespace qvn::test {

inline QByteArray media(qsizetype length) {
    return generatedMedia(length, 1048576);
}

// A package whose chunk 0 carries `text` padded to exactly `size` bytes of JSON.
inline QByteArray sealedMetadataOfSize(qsizetype size) {
    const QByteArray head = R"({"title":")";
    const QByteArray tail = R"("})";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

// The packages and output folders of one run, in a temporary folder.
class ProofV2CodecTestCase : public QObject {
protected:
    QTemporaryDir m_dir;
    int m_counter = 0;

    QString packagePath(const QByteArray &bytes) {
        return writeFile(m_dir, QStringLiteral("package-%1.qvnproof").arg(++m_counter), bytes);
    }
    QString outputPath() {
        return m_dir.filePath(QStringLiteral("out-%1/verified.bin").arg(++m_counter));
    }

    ProofV2Unlock unlockFrom(bool fromFile, const QByteArray &key, const QByteArray &package,
                             const std::optional<QString> &output = std::nullopt,
                             const UnlockControl *control = nullptr) {
        if (fromFile)
            return ProofV2Codec::unlock(key, output, std::nullopt, packagePath(package), control);
        return ProofV2Codec::unlock(key, output, package, std::nullopt, control);
    }
};

} // namespace qvn::test
