#pragma once

// What the damaged package tests share: a valid version-1 and version-2 package
// of generated media with a signed record, and the byte edits that damage them.

#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_sealer.h"
#include "support/v2_package_sealer.h"
#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/domain/export/proof_package_restorer.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QtEndian>

namespace qvn::test {

inline const QString password = QStringLiteral("correct horse battery staple");

inline QByteArray mediaOf(qsizetype length) {
    QByteArray media(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        media[i] = char((i * 31 + 7) & 0xff);
    return media;
}

inline QJsonObject recordFor(const QByteArray &media, const QString &mime) {
    const QString sha = test::sha256Hex(media);
    return test::signedProofRecord(sha, media.size(), mime);
}

inline test::SealedV1 validV1(test::V1SealOptions options = {}) {
    const QByteArray media = mediaOf(200);
    options.proof = recordFor(media, options.mime);
    return test::sealV1(media, options);
}

inline test::V2SealOptions v2Options() {
    test::V2SealOptions options;
    options.plainChunkBytes = 100;
    return options;
}

inline test::SealedV2 validV2(test::V2SealOptions options = v2Options()) {
    const QByteArray media = mediaOf(250);
    options.proof = recordFor(media, options.mime);
    return test::sealV2(media, options);
}

inline quint32 metaLengthOf(const QByteArray &package) {
    return qFromBigEndian<quint32>(package.constData() + 10);
}

// Start offsets of the version-2 frames, walking their declared lengths.
inline QList<qsizetype> frameStarts(const QByteArray &package) {
    QList<qsizetype> starts;
    qsizetype at = 14 + qsizetype(metaLengthOf(package));
    while (at + 32 <= package.size()) {
        starts.append(at);
        at += 32 + qsizetype(qFromBigEndian<quint32>(package.constData() + at));
    }
    return starts;
}

inline QByteArray withU32(QByteArray bytes, qsizetype at, quint32 value) {
    qToBigEndian(value, bytes.data() + at);
    return bytes;
}

inline QByteArray flipped(QByteArray bytes, qsizetype at) {
    bytes[at] = char(bytes[at] ^ (1 << (at % 8)));
    return bytes;
}

inline QByteArray nested(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

inline QByteArray bodyOf(const QByteArray &package) {
    return package.mid(14 + metaLengthOf(package));
}

// The base of the damaged package tests: a folder for the package file and
// the production restorer.
class DamagedPackageTestCase : public QObject {
protected:
    QTemporaryDir m_dir;
    std::shared_ptr<const ProofPackageRestorer> m_restorer =
        std::make_shared<ProofPackageRestorer>(std::make_shared<DefaultArchiveEncryptionHandler>());

    QString packageFile(const QByteArray &bytes) {
        return writeFile(m_dir, QStringLiteral("package.qvnproof"), bytes);
    }
};

} // namespace qvn::test
