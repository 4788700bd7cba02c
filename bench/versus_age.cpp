/*
 * Compares whole qvnproof processes with age decrypting the same media. benchVersusAge writes the
 * password file and picks a tmpfs directory. prepareAge then makes an age key and encrypts to it
 * the media that qvnproof verify --save extracts. pairedRuns alternates the two tools for each
 * package version, with and without saving, and reportPair turns their median wall times into a
 * ratio checked against a target. Runs of inspect give the start-up memory that verify's peak is
 * measured against, and the viewer's in-process unlock is timed last.
 */
#include "versus_age.h"

#include "process_run.h"
#include "stopwatch.h"

#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/domain/export/proof_package_restorer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qvn::bench {
namespace {

constexpr double mib = 1048576.0;

struct Tools {
    // The path comes from a macro defined outside this file.
    QString qvnproof = QStringLiteral(QVN_QVNPROOF_BINARY);
    QString age = QStandardPaths::findExecutable(QStringLiteral("age"));
    QString ageKeygen = QStandardPaths::findExecutable(QStringLiteral("age-keygen"));
    QString passwordFile;
    QString ageKey;
    QString ageFile;
    // Either /dev/shm/qvn_bench or, when that cannot be made, the benchmark directory itself.
    QString tmpfs; // where saves go
};

// The large packages carry no record: verify ends in "details", status 1.
bool verified(const ProcessRun &run) {
    // Exit status 0 and exit status 1 both count as a verify that ran through.
    return run.exitCode == 0 || run.exitCode == 1;
}

void runOrDie(const QString &program, const QStringList &arguments, const QString &input = {}) {
    const ProcessRun run = runProcess(program, arguments, input);
    // The 0-or-1 rule applies only to paths ending in qvnproof; age and age-keygen must exit 0.
    if (program.endsWith(QLatin1String("qvnproof")) ? !verified(run) : run.exitCode != 0)
        die(QStringLiteral("%1 %2 ended with %3")
                .arg(program, arguments.join(u' '))
                .arg(run.exitCode));
}

// The age side: a key, and the media of `package` sealed to it.
void prepareAge(Tools &tools, const QString &package, const QString &directory) {
    tools.ageKey = directory + QStringLiteral("/age-key.txt");
    tools.ageFile = directory + QStringLiteral("/media.age");
    const QString media = directory + QStringLiteral("/media.bin");
    // The key must exist before age -e reads it, and the media must be saved before it is
    // encrypted; the plain media is then deleted so only the age file stays.
    runOrDie(tools.ageKeygen, {QStringLiteral("-o"), tools.ageKey});
    runOrDie(tools.qvnproof,
             {QStringLiteral("verify"), QStringLiteral("--password-stdin"),
              QStringLiteral("--save"), media, package},
             tools.passwordFile);
    runOrDie(tools.age, {QStringLiteral("-e"), QStringLiteral("-i"), tools.ageKey,
                         QStringLiteral("-o"), tools.ageFile, media});
    QFile::remove(media);
}

QString tmpfsDirectory(const QString &fallback) {
    // /dev/shm is memory-backed on Linux, so saves there measure no disk writes; the directory
    // must exist, be writable and accept the subdirectory.
    QDir shm(QStringLiteral("/dev/shm"));
    if (shm.exists() && QFileInfo(shm.path()).isWritable() &&
        shm.mkpath(QStringLiteral("qvn_bench")))
        return shm.filePath(QStringLiteral("qvn_bench"));
    return fallback;
}

// `runs` pairs of runs, in turn (which goes first alternates).
std::pair<ProcessSamples, ProcessSamples> pairedRuns(const Tools &tools, const QString &package,
                                                     bool save, int runs) {
    // Both outputs have fixed names and are deleted after every run, so each run writes a new
    // file.
    const QString ours = tools.tmpfs + QStringLiteral("/ours.bin");
    const QString theirs = tools.tmpfs + QStringLiteral("/theirs.bin");
    QStringList verify = {QStringLiteral("verify"), QStringLiteral("--password-stdin")};
    // Without --save verify writes nothing, and age writes to /dev/null to match.
    if (save)
        verify << QStringLiteral("--save") << ours;
    verify << package;
    const QStringList age = {QStringLiteral("-d"),
                             QStringLiteral("-i"),
                             tools.ageKey,
                             QStringLiteral("-o"),
                             save ? theirs : QStringLiteral("/dev/null"),
                             tools.ageFile};
    ProcessSamples ourRuns, ageRuns;
    const auto runOurs = [&] {
        const ProcessRun run = runProcess(tools.qvnproof, verify, tools.passwordFile);
        // Only qvnproof's exit status is checked; age runs are added whatever their status.
        if (!verified(run))
            die(QStringLiteral("qvnproof verify ended with %1").arg(run.exitCode));
        ourRuns.add(run);
        QFile::remove(ours);
    };
    const auto runAge = [&] {
        ageRuns.add(runProcess(tools.age, age));
        QFile::remove(theirs);
    };
    // With runs = 3 the order is ours then age, age then ours, then ours then age again.
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            runOurs();
            runAge();
        } else {
            runAge();
            runOurs();
        }
    }
    return {ourRuns, ageRuns};
}

void reportPair(BenchReport &report, const QString &key, const QString &label, double target,
                const std::pair<ProcessSamples, ProcessSamples> &runs) {
    // Below 1 means qvnproof is faster: medians of 0.6 s and 1.0 s give 0.60, which meets a 0.67
    // target.
    const double ratio = median(runs.first.wall) / median(runs.second.wall);
    report.add({key, label, ratio, QStringLiteral("x"),
                QStringLiteral("<= %1x").arg(target, 0, 'f', 2), ratio <= target,
                QStringLiteral("ours %1, age %2").arg(runs.first.spread(), runs.second.spread())});
}

// The viewer's unlock: into a throwaway private file, in this process.
void reportViewerUnlock(BenchReport &report, const BenchPackages &packages,
                        const QString &directory, int runs) {
    // Runs inside this process, so only time is recorded, not peak memory.
    const ProofPackageRestorer restorer(std::make_shared<DefaultArchiveEncryptionHandler>());
    // The package is inspected once, outside the timed loop, so each timing covers only the
    // unlock.
    const ProofPackagePreview preview = restorer.inspectFile(packages.largeV2);
    const QString output = directory + QStringLiteral("/viewer-private.bin");
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        seconds.push_back(secondsOf([&] {
            restorer.unlockVerified(
                [&] {
                    return MediaSink::toFile(output, PrivateFile::Access::ownerOnly,
                                             PrivateFile::Durability::throwaway);
                },
                output, packages.password, preview);
        }));
        // Deleted after each run so the next unlock starts with no file in place.
        QFile::remove(output);
    }
    report.add({"viewer.unlock_private_file",
                "viewer unlock (v2) to its private file",
                double(packages.mediaBytes) / mib / median(seconds),
                "MiB/s",
                {},
                {},
                QStringLiteral("median %1 s of %2").arg(median(seconds), 0, 'f', 3).arg(runs)});
}

} // namespace

void benchVersusAge(BenchReport &report, const BenchPackages &packages, const QString &directory,
                    int runs) {
    Tools tools;
    // Without age this records one failing entry and returns; none of the other measurements in
    // this function run.
    if (tools.age.isEmpty() || tools.ageKeygen.isEmpty()) {
        report.add({"age.missing",
                    "age not found (scripts/install-deps installs it)",
                    0,
                    {},
                    QStringLiteral("age installed"),
                    false,
                    {}});
        return;
    }
    tools.passwordFile = directory + QStringLiteral("/password.txt");
    QFile password(tools.passwordFile);
    // The trailing newline ends the line that --password-stdin reads from standard input.
    if (!password.open(QIODevice::WriteOnly) ||
        password.write(packages.password.toUtf8() + '\n') < 0)
        die(QStringLiteral("cannot write %1").arg(tools.passwordFile));
    password.close();
    tools.tmpfs = tmpfsDirectory(directory);
    prepareAge(tools, packages.largeV2, directory);

    // Only the peak field is used here, and it takes qvnproof's peaks (pair.first) from all four
    // measurements.
    ProcessSamples all;
    const auto measure = [&](const QString &key, const QString &label, double target,
                             const QString &package, bool save) {
        const auto pair = pairedRuns(tools, package, save, runs);
        reportPair(report, key, label, target, pair);
        all.peak = std::max(all.peak, pair.first.peak);
    };
    measure("age.v2_verify", "v2 verify vs age -d to /dev/null", 0.67, packages.largeV2, false);
    measure("age.v2_save", "v2 verify --save vs age -d, both to tmpfs", 0.75, packages.largeV2,
            true);
    measure("age.v1_verify", "v1 verify vs age -d to /dev/null", 0.67, packages.largeV1, false);
    measure("age.v1_save", "v1 verify --save vs age -d, both to tmpfs", 0.75, packages.largeV1,
            true);

    ProcessSamples inspect;
    // 2 * runs + 1 inspect runs, an odd count; only their highest peak and median wall time are
    // used.
    for (int run = 0; run < 2 * runs + 1; ++run)
        inspect.add(runProcess(tools.qvnproof, {QStringLiteral("inspect"), packages.smallV2}));
    // For example, a 40 MiB verify peak over a 20 MiB inspect peak gives 20 MiB, within the 24 MiB
    // limit; if inspect peaked higher, the difference is negative and passes.
    const qint64 above = all.peak - inspect.peak;
    report.add({"age.peak_above_startup", "verify peak memory above start-up", double(above) / mib,
                "MiB", QStringLiteral("<= 24 MiB"), above <= 24 * 1048576LL,
                QStringLiteral("peak %1 MiB, start-up (inspect) %2 MiB")
                    .arg(double(all.peak) / mib, 0, 'f', 1)
                    .arg(double(inspect.peak) / mib, 0, 'f', 1)});
    report.add({"inspect.startup",
                "qvnproof inspect, whole process",
                median(inspect.wall) * 1000,
                "ms",
                {},
                {},
                inspect.spread()});
    reportViewerUnlock(report, packages, directory, runs);
    // The tmpfs directory is removed only when it is separate from the caller's directory.
    if (tools.tmpfs != directory)
        QDir(tools.tmpfs).removeRecursively();
}

} // namespace qvn::bench
