/*
 * Measures qvnproof compare, which checks a package against a loose file, against sha256sum and
 * openssl dgst hashing that same file, all as whole processes. benchVersusHashers unlocks the
 * large package's media into the loose file inside this process. runRounds then rotates the three
 * tools each round and adds one inspect run per round as a start-up memory baseline. Median ratios
 * are checked against a 1.10 limit, and compare's peak above that baseline against 8 MiB.
 */
#include "versus_hashers.h"

#include "process_run.h"
#include "stopwatch.h"

#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/domain/export/proof_package_restorer.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>
#include <vector>

namespace qvn::bench {
namespace {

constexpr double mib = 1048576.0;

// No standard input path is passed, so runProcess gives the child /dev/null.
ProcessRun runExpecting(const QString &program, const QStringList &arguments, int exitCode) {
    const ProcessRun run = runProcess(program, arguments);
    if (run.exitCode != exitCode)
        die(QStringLiteral("%1 %2 ended with %3")
                .arg(program, arguments.join(u' '))
                .arg(run.exitCode));
    return run;
}

// `runs` rounds of the three whole processes, the order rotating each round,
// and one start-up (inspect) run per round for the memory baseline.
struct Rounds {
    ProcessSamples ours, sha256sum, openssl, startup;
};

Rounds runRounds(const QStringList &compare, const QString &loose, const QString &package,
                 int runs) {
    const QString qvnproof = QStringLiteral(QVN_QVNPROOF_BINARY);
    const QString sha256sum = QStandardPaths::findExecutable(QStringLiteral("sha256sum"));
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (sha256sum.isEmpty() || openssl.isEmpty())
        die(QStringLiteral("sha256sum or openssl not found"));
    Rounds rounds;
    // compare must exit 0, which every round expects since the loose copy holds the package's own
    // media.
    const std::function<void()> kinds[] = {
        [&] { rounds.ours.add(runExpecting(qvnproof, compare, 0)); },
        [&] { rounds.sha256sum.add(runExpecting(sha256sum, {loose}, 0)); },
        [&] {
            rounds.openssl.add(runExpecting(
                openssl, {QStringLiteral("dgst"), QStringLiteral("-sha256"), loose}, 0));
        }};
    for (int run = 0; run < runs; ++run) {
        // The start rotates each round, as in (run + k) % 3: round 1 begins with sha256sum, round
        // 2 with openssl.
        for (int k = 0; k < 3; ++k)
            kinds[(run + k) % 3]();
        // Runs after the three tools each round; only its peak memory is used.
        rounds.startup.add(runExpecting(qvnproof, {QStringLiteral("inspect"), package}, 0));
    }
    return rounds;
}

} // namespace

void benchVersusHashers(BenchReport &report, const BenchPackages &packages,
                        const QString &directory, int runs) {
    // The loose copy: the large package's media, as the viewer would save it.
    const ProofPackageRestorer restorer(std::make_shared<DefaultArchiveEncryptionHandler>());
    const QString loose = directory + QStringLiteral("/loose-copy.bin");
    // The package is inspected, then its media is written to the loose path with the benchmark
    // password.
    restorer.unlockToFile(loose, packages.password, restorer.inspectFile(packages.largeV2));
    const Rounds rounds = runRounds({QStringLiteral("compare"), packages.largeV2, loose}, loose,
                                    packages.largeV2, runs);
    // Removed only after all rounds, since every tool reads the same file.
    QFile::remove(loose);

    // Every speed uses the package's media size: for example, 512 MiB with a median of 1 s reads
    // 512 MiB/s.
    const double size = double(packages.mediaBytes) / mib;
    const double ours = median(rounds.ours.wall);
    const auto speed = [size](const ProcessSamples &samples) {
        return QStringLiteral("%1 MiB/s").arg(size / median(samples.wall), 0, 'f', 0);
    };
    for (const auto &[key, label, peer] :
         {std::tuple{"compare.versus_openssl", "qvnproof compare vs openssl dgst -sha256",
                     &rounds.openssl},
          {"compare.versus_sha256sum", "qvnproof compare vs sha256sum", &rounds.sha256sum}}) {
        // ours over theirs: 1.05 s against 1.00 s gives 1.05, within the 1.10 limit.
        const double ratio = ours / median(peer->wall);
        report.add({key, label, ratio, QStringLiteral("x"), QStringLiteral("<= 1.10x"),
                    ratio <= 1.10,
                    QStringLiteral("ours %1, theirs %2, median of %3")
                        .arg(speed(rounds.ours), speed(*peer))
                        .arg(runs)});
    }
    // sha256sum's peak appears only in the detail text, not in the check.
    const qint64 above = rounds.ours.peak - rounds.startup.peak;
    report.add({"compare.peak_above_startup", "qvnproof compare peak memory above start-up",
                double(above) / mib, "MiB", QStringLiteral("<= 8 MiB"), above <= 8 * 1048576LL,
                QStringLiteral("peak %1 MiB, start-up (inspect) %2 MiB, sha256sum %3 MiB")
                    .arg(double(rounds.ours.peak) / mib, 0, 'f', 1)
                    .arg(double(rounds.startup.peak) / mib, 0, 'f', 1)
                    .arg(double(rounds.sha256sum.peak) / mib, 0, 'f', 1)});
}

} // namespace qvn::bench
