/*
 * Times three ways of verifying the same batch of packages, each as whole processes.
 * makeBatchFiles seals one signed version-2 package and writes 200 copies, plus a list of their
 * paths and a password file. runBatchRounds rotates three kinds of run: one qvnproof with --jobs
 * 2, one with --jobs 1, and xargs -P2 starting one qvnproof per package. benchBatchVerify reports
 * their medians, two speed ratios with thresholds and the peak memory, then deletes the batch
 * directory.
 */
#include "versus_batch.h"

#include "process_run.h"
#include "stopwatch.h"

#include "support/package_writer.h"
#include "support/test_signer.h"
#include "support/v2_package_sealer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <functional>

namespace qvn::bench {
namespace {

constexpr int packageCount = 200;
constexpr qint64 mediaBytes = 5 * 1048576LL;
// Key-derivation iterations set when sealing; the report label quotes this value.
constexpr qint64 iterations = 100000;

void writeOrDie(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // Truncate so that a rerun overwrites files left by an earlier run.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        die(QStringLiteral("cannot write %1").arg(path));
}

struct BatchFiles {
    QStringList packages;
    QString list;     // the packages, one per line, for xargs
    QString password; // the password and a newline
};

// One signed version-2 package, copied: the copies are distinct files of
// the same size, which is all the timing needs.
BatchFiles makeBatchFiles(const QString &directory) {
    test::V2SealOptions options;
    options.iterations = iterations;
    const QByteArray media = test::generatedMedia(mediaBytes, options.plainChunkBytes);
    // The proof record is signed over the media's SHA-256 and size, so every copy verifies and
    // each run is expected to exit 0.
    options.proof = test::signedProofRecord(test::sha256Hex(media), media.size(), options.mime);
    const QByteArray package = test::sealV2(media, options).bytes;
    BatchFiles files;
    QDir(directory).mkpath(QStringLiteral("batch"));
    QByteArray list;
    for (int i = 0; i < packageCount; ++i) {
        const QString path =
            directory +
            QStringLiteral("/batch/package-%1.qvnproof").arg(i, 3, 10, QLatin1Char('0'));
        writeOrDie(path, package);
        files.packages << path;
        // One path per line, which xargs -a reads as its argument list.
        list += QFile::encodeName(path) + '\n';
    }
    files.list = directory + QStringLiteral("/batch/list.txt");
    writeOrDie(files.list, list);
    files.password = directory + QStringLiteral("/batch/password.txt");
    writeOrDie(files.password, options.password.toUtf8() + '\n');
    return files;
}

ProcessRun runExpecting(const QString &program, const QStringList &arguments,
                        const QString &stdinPath, int exitCode) {
    const ProcessRun run = runProcess(program, arguments, stdinPath);
    // Any status other than the expected one ends the whole benchmark.
    if (run.exitCode != exitCode)
        die(QStringLiteral("%1 ended with %2").arg(program).arg(run.exitCode));
    return run;
}

struct BatchRounds {
    ProcessSamples jobs2, jobs1, xargs;
};

BatchRounds runBatchRounds(const BatchFiles &files, int runs) {
    const QString qvnproof = QStringLiteral(QVN_QVNPROOF_BINARY);
    const QString xargs = QStandardPaths::findExecutable(QStringLiteral("xargs"));
    if (xargs.isEmpty())
        die(QStringLiteral("xargs not found"));
    // All 200 paths go into a single argument list after the options, so one process checks the
    // whole batch.
    const auto batch = [&](const char *jobs) {
        return QStringList{QStringLiteral("verify"), QStringLiteral("--password-stdin"),
                           QStringLiteral("--jobs"), QString::fromLatin1(jobs)} +
               files.packages;
    };
    // One qvnproof per package, its password from the file; exec keeps the
    // shell out of the way once the redirection is made.
    const QStringList perPackage{
        QStringLiteral("-a"),
        files.list,
        QStringLiteral("-P"),
        QStringLiteral("2"),
        QStringLiteral("-n"),
        QStringLiteral("1"),
        QStringLiteral("sh"),
        QStringLiteral("-c"),
        QStringLiteral("exec \"$1\" verify --password-stdin \"$3\" < \"$2\""),
        QStringLiteral("sh"),
        qvnproof,
        files.password};
    BatchRounds rounds;
    // In perPackage the second sh becomes $0 for the script, so $1 is qvnproof, $2 the password
    // file, and xargs -n 1 appends one package path as $3.
    const std::function<void()> kinds[] = {
        [&] { rounds.jobs2.add(runExpecting(qvnproof, batch("2"), files.password, 0)); },
        [&] { rounds.jobs1.add(runExpecting(qvnproof, batch("1"), files.password, 0)); },
        [&] { rounds.xargs.add(runExpecting(xargs, perPackage, QString(), 0)); }};
    // The start rotates each round: round 0 runs jobs2, jobs1, xargs; round 1 runs jobs1, xargs,
    // jobs2; round 2 runs xargs, jobs2, jobs1.
    for (int run = 0; run < runs; ++run)
        for (int k = 0; k < 3; ++k)
            kinds[(run + k) % 3]();
    return rounds;
}

} // namespace

void benchBatchVerify(BenchReport &report, const QString &directory, int runs) {
    // Flushed so the message shows before the long sealing starts.
    std::printf("Sealing %d packages of 5 MiB for the batch ...\n", packageCount);
    std::fflush(stdout);
    const BatchFiles files = makeBatchFiles(directory);
    const BatchRounds rounds = runBatchRounds(files, runs);
    const double jobs2 = median(rounds.jobs2.wall), jobs1 = median(rounds.jobs1.wall);
    const double xargs = median(rounds.xargs.wall);
    const QString what =
        QStringLiteral("%1 packages of 5 MiB, %2 iterations").arg(packageCount).arg(iterations);
    report.add({"batch.jobs2",
                QStringLiteral("verify --jobs 2, ") + what,
                jobs2,
                "s",
                {},
                {},
                rounds.jobs2.spread()});
    report.add({"batch.jobs1",
                QStringLiteral("verify --jobs 1 (one by one), ") + what,
                jobs1,
                "s",
                {},
                {},
                rounds.jobs1.spread()});
    report.add({"batch.xargs",
                QStringLiteral("xargs -P2 over single verifies, ") + what,
                xargs,
                "s",
                {},
                {},
                rounds.xargs.spread()});
    // For example, medians of 90 s one by one and 48 s with --jobs 2 give 1.875, which meets 1.80.
    report.add({"batch.speedup", "verify --jobs 2 vs one by one", jobs1 / jobs2, "x",
                QStringLiteral(">= 1.80x"), jobs1 / jobs2 >= 1.8,
                QStringLiteral("median of %1").arg(runs)});
    // At 1.00 or more, the single --jobs 2 process is no slower than xargs running separate
    // processes.
    report.add({"batch.versus_xargs", "verify --jobs 2 vs xargs -P2", xargs / jobs2, "x",
                QStringLiteral(">= 1.00x"), xargs / jobs2 >= 1.0,
                QStringLiteral("median of %1").arg(runs)});
    // The figure is the highest peak over all --jobs 2 rounds; the --jobs 1 peak goes in the
    // detail text only.
    report.add(
        {"batch.peak_rss",
         "verify --jobs 2 peak memory (whole process)",
         double(rounds.jobs2.peak) / 1048576.0,
         "MiB",
         {},
         {},
         QStringLiteral("--jobs 1: %1 MiB").arg(double(rounds.jobs1.peak) / 1048576.0, 0, 'f', 1)});
    QDir(directory + QStringLiteral("/batch")).removeRecursively();
}

} // namespace qvn::bench
