/*
 * Measures `qvnproof compare` against `sha256sum` on the same file. The large v2 package's media
 * is first restored to a loose file in `directory`. Each of the `runs` rounds then runs both
 * programs as whole processes, plus `qvnproof inspect` to sample start-up memory. The medians of
 * the wall times give a speed ratio, reported against 1.10x, and compare's peak memory above that
 * start-up sample is reported against 8 MiB. A missing `sha256sum` or any unexpected exit code
 * ends the bench with exit status 2.
 */
#include "versus_sha256sum.h"

#include "process_run.h"
#include "stopwatch.h"

#include "core/crypto/archive_encryption_handler.h"
#include "domain/export/proof_package_restorer.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qvn::bench {
namespace {

// 2^20 bytes, so dividing a byte count by it gives MiB.
constexpr double mib = 1048576.0;

// Every wall time is kept so that medians can be taken, but only the highest `peakBytes` of all
// runs is kept.
struct Samples {
    std::vector<double> wall;
    qint64 peak = 0;

    void add(const ProcessRun &run) {
        wall.push_back(run.wall);
        peak = std::max(peak, run.peakBytes);
    }
};

[[noreturn]] void die(const QString &what) {
    std::fprintf(stderr, "bench: %s\n", qPrintable(what));
    std::exit(2);
}

// Any exit code other than `exitCode` ends the whole bench, so a failed run never enters the
// timings.
ProcessRun runExpecting(const QString &program, const QStringList &arguments, int exitCode) {
    const ProcessRun run = runProcess(program, arguments);
    if (run.exitCode != exitCode)
        die(QStringLiteral("%1 %2 ended with %3")
                .arg(program, arguments.join(u' '))
                .arg(run.exitCode));
    return run;
}

} // namespace

void benchVersusSha256sum(BenchReport &report, const BenchPackages &packages,
                          const QString &directory, int runs) {
    const QString sha256sum = QStandardPaths::findExecutable(QStringLiteral("sha256sum"));
    if (sha256sum.isEmpty())
        die(QStringLiteral("sha256sum not found"));
    const QString qvnproof = QStringLiteral(QVN_QVNPROOF_BINARY);
    // The loose copy: the large package's media, as the viewer would save it.
    const ProofPackageRestorer restorer(std::make_shared<DefaultArchiveEncryptionHandler>());
    const QString loose = directory + QStringLiteral("/loose-copy.bin");
    restorer.unlockToFile(loose, packages.password, restorer.inspectFile(packages.largeV2));

    const QStringList compare = {QStringLiteral("compare"), packages.largeV2, loose};
    Samples ours, theirs, startup;
    for (int run = 0; run < runs; ++run) {
        const auto runOurs = [&] { ours.add(runExpecting(qvnproof, compare, 0)); };
        const auto runTheirs = [&] { theirs.add(runExpecting(sha256sum, {loose}, 0)); };
        // Even rounds run ours first and odd rounds theirs first, so the program that follows the
        // other on the just-read file alternates instead of always being the same one.
        if (run % 2 == 0) {
            runOurs();
            runTheirs();
        } else {
            runTheirs();
            runOurs();
        }
        // The inspect run's peak is the start-up baseline that is subtracted below.
        startup.add(runExpecting(qvnproof, {QStringLiteral("inspect"), packages.largeV2}, 0));
    }
    QFile::remove(loose);

    const double size = double(packages.mediaBytes) / mib;
    // For example, medians of 1.2 s against 1.0 s give 1.20, which misses the 1.10x target.
    const double ratio = median(ours.wall) / median(theirs.wall);
    report.add({"compare.versus_sha256sum", "qvnproof compare vs sha256sum, same file", ratio,
                QStringLiteral("x"), QStringLiteral("<= 1.10x"), ratio <= 1.10,
                QStringLiteral("ours %1 MiB/s, sha256sum %2 MiB/s, median of %3")
                    .arg(size / median(ours.wall), 0, 'f', 0)
                    .arg(size / median(theirs.wall), 0, 'f', 0)
                    .arg(runs)});
    // Both values are maxima over all rounds, for example 30 MiB less 25 MiB gives 5 MiB, which
    // meets the 8 MiB target.
    const qint64 above = ours.peak - startup.peak;
    report.add({"compare.peak_above_startup", "qvnproof compare peak memory above start-up",
                double(above) / mib, "MiB", QStringLiteral("<= 8 MiB"), above <= 8 * 1048576LL,
                QStringLiteral("peak %1 MiB, start-up (inspect) %2 MiB, sha256sum %3 MiB")
                    .arg(double(ours.peak) / mib, 0, 'f', 1)
                    .arg(double(startup.peak) / mib, 0, 'f', 1)
                    .arg(double(theirs.peak) / mib, 0, 'f', 1)});
}

} // namespace qvn::bench
