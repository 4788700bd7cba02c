/*
 * Seals the run's four packages into the given directory, all under the V2 options' default
 * password. The two large packages of mediaBytes go straight to files, and the keys the sealers
 * return are kept for the baseline loops. The two small packages are sealed in memory around 1 MiB
 * of generated media, with a proof record signed for that media, and then written out.
 */
#include "bench_packages.h"

#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v1_package_file_sealer.h"
#include "support/v1_package_sealer.h"
#include "support/v2_package_sealer.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace qvn::bench {
namespace {

constexpr qint64 smallMediaBytes = 1048576;

void writeOrDie(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

QJsonObject signedRecordFor(const QByteArray &media, const QString &mime) {
    const QString sha256 = test::sha256Hex(media);
    return test::signedProofRecord(sha256, media.size(), mime);
}

} // namespace

BenchPackages makeBenchPackages(const QString &directory, qint64 mediaBytes) {
    BenchPackages packages;
    packages.mediaBytes = mediaBytes;
    test::V2SealOptions v2;
    test::V1SealOptions v1;
    packages.password = v2.password;
    v1.password = v2.password;

    packages.largeV2 = directory + QStringLiteral("/large-v2.qvnproof");
    packages.largeV2Key = test::sealV2ToFile(packages.largeV2, mediaBytes, v2).key;
    packages.largeV1 = directory + QStringLiteral("/large-v1.qvnproof");
    packages.largeV1Key = test::sealV1ToFile(packages.largeV1, mediaBytes, v1).key;

    QByteArray small;
    test::fillGeneratedMedia(0, smallMediaBytes, small);
    // Set after the large packages are sealed, so only the small packages carry this record of the
    // small media's SHA-256, size and type.
    v2.proof = signedRecordFor(small, v2.mime);
    v1.proof = signedRecordFor(small, v1.mime);
    packages.smallV2 = directory + QStringLiteral("/small-v2.qvnproof");
    writeOrDie(packages.smallV2, test::sealV2(small, v2).bytes);
    packages.smallV1 = directory + QStringLiteral("/small-v1.qvnproof");
    writeOrDie(packages.smallV1, test::sealV1(small, v1).bytes);
    return packages;
}

} // namespace qvn::bench
