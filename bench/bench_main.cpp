// Throughput, memory and latency figures of the unlock path and of comparing a
// loose copy, each against its target. Builds its own packages; QVN_BENCH_MIB
// sets the media size of the large ones (default 1024), QVN_BENCH_RUNS the
// runs per figure (default 3), QVN_BENCH_ONLY a comma-separated choice of
// sections (age, v2, v1, small, inspect, kdf, signature, compare, digest,
// batch, heif, window; default all) and QVN_BENCH_JSON where the figures go.
// The age section takes at least 9 runs, the compare, heif and window
// sections 5: whole processes vary more. The batch section seals packages of
// its own and needs no others. The window section needs an X server.
// QVN_BENCH_PROFILE=v1, v2, baseline-v1 or baseline-v2 runs nothing but that
// unlock or loop, for a profiler.

#include "baseline_unlock.h"
#include "bench_packages.h"
#include "bench_report.h"
#include "heif_decode.h"
#include "peak_memory.h"
#include "stopwatch.h"
#include "versus_age.h"
#include "versus_batch.h"
#include "versus_hashers.h"
#include "window_timing.h"

#include "verifier/base/unlock_control.h"
#include "verifier/checks/proof_checks.h"
#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/crypto/pbkdf2.h"
#include "verifier/domain/export/proof_package_restorer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

using namespace qvn;
using namespace qvn::bench;

namespace {

// Bytes in a MiB, as a double so that MiB/s and MiB figures divide without truncation.
constexpr double mib = 1048576.0;

struct Settings {
    // Media size of the large packages: 1 GiB unless QVN_BENCH_MIB gives a positive number of MiB.
    qint64 mediaBytes = 1024 * 1048576LL;
    int runs = 3;
    QStringList only; // QVN_BENCH_ONLY: the sections to run (see above)

    // An empty choice runs every section. Names are matched exactly and case-sensitively, so an
    // unknown name selects nothing.
    bool wants(const QString &section) const { return only.isEmpty() || only.contains(section); }
    // Every section but batch works on the packages sealed up front.
    bool wantsSharedPackages() const {
        // Sealing is skipped only when batch is the one section chosen; for example, "batch,kdf"
        // still seals the shared packages.
        return only.isEmpty() || only.size() > 1 || only.first() != u"batch";
    }
};

Settings settingsFromEnvironment() {
    Settings settings;
    bool ok = false;
    // ok is false when the variable is unset or not a number; zero and negative values also keep
    // the default.
    const qint64 mediaMib = qEnvironmentVariableIntValue("QVN_BENCH_MIB", &ok);
    if (ok && mediaMib > 0)
        settings.mediaBytes = mediaMib * 1048576LL;
    const int runs = qEnvironmentVariableIntValue("QVN_BENCH_RUNS", &ok);
    if (ok && runs > 0)
        settings.runs = runs;
    // Empty parts are dropped, so "v2,,v1" selects two sections.
    settings.only = qEnvironmentVariable("QVN_BENCH_ONLY").split(u',', Qt::SkipEmptyParts);
    return settings;
}

ProofPackageRestorer makeRestorer() {
    return ProofPackageRestorer(std::make_shared<DefaultArchiveEncryptionHandler>());
}

// The output must hold exactly the media's size, or the bench aborts. Removing it keeps the next
// run from starting on an existing file.
void removeOrDie(const QString &path, qint64 expectedSize) {
    if (QFileInfo(path).size() != expectedSize) {
        std::fprintf(stderr, "%s holds %lld bytes, expected %lld\n", qPrintable(path),
                     QFileInfo(path).size(), expectedSize);
        std::abort();
    }
    QFile::remove(path);
}

// Runs of one kind of work: wall and processor seconds.
struct Runs {
    std::vector<double> wall;
    std::vector<double> processor;

    // Wall and processor times are kept in step, one pair per run.
    void add(const Timing &timing) {
        wall.push_back(timing.wall);
        processor.push_back(timing.processor);
    }
    double medianWall() const { return median(wall); }
    // The fastest time needs at least one entry in wall; runs is never below 1.
    QString note() const {
        return QStringLiteral("median %1 s, fastest %2 s, processor %3 s")
            .arg(median(wall), 0, 'f', 3)
            .arg(*std::min_element(wall.begin(), wall.end()), 0, 'f', 3)
            .arg(median(processor), 0, 'f', 3);
    }
};

// The timings of one large unlock and its baseline loops.
struct LargeUnlockRuns {
    Runs unlocks, baselines, unsynced;
};

// The rows of one large unlock: its speed, the baseline loops' and the ratios.
void reportLargeUnlock(BenchReport &report, const Settings &settings, const QString &version,
                       const LargeUnlockRuns &runs, qint64 peak) {
    const Runs &unlocks = runs.unlocks, &baselines = runs.baselines, &unsynced = runs.unsynced;
    const double size = double(settings.mediaBytes) / mib;
    // Throughput is MiB over median seconds: 1024 MiB in 2 s gives 512 MiB/s.
    const double unlock = unlocks.medianWall(), base = baselines.medianWall();
    const double plain = unsynced.medianWall();
    // The target speedup over the synced baseline is 1.3x for v2 and 1.2x for any other version.
    const double wanted = version == u"v2" ? 1.3 : 1.2;
    report.add({version + ".unlock_to_file",
                version + " unlock to file",
                size / unlock,
                "MiB/s",
                {},
                {},
                unlocks.note()});
    report.add({version + ".baseline",
                version + " baseline loop (write, fsync)",
                size / base,
                "MiB/s",
                {},
                {},
                baselines.note()});
    report.add({version + ".baseline_no_fsync",
                version + " baseline loop (write, no fsync)",
                size / plain,
                "MiB/s",
                {},
                {},
                unsynced.note()});
    // Baseline seconds over unlock seconds: a baseline of 2.6 s against an unlock of 2 s gives
    // 1.3x, which just meets the v2 target.
    report.add({version + ".speedup",
                version + " unlock vs baseline (fsync)",
                base / unlock,
                "x",
                QStringLiteral(">= %1x").arg(wanted, 0, 'f', 2),
                base / unlock >= wanted,
                {}});
    // This row has no target, so it never affects allMet.
    report.add({version + ".speedup_no_fsync",
                version + " unlock vs baseline (no fsync)",
                plain / unlock,
                "x",
                {},
                {},
                {}});
    // peak is the largest PeakMemory figure of all runs, in bytes, held against 24 MiB.
    report.add({version + ".peak_rss", version + " unlock peak RSS above baseline",
                double(peak) / mib, "MiB", QStringLiteral("< 24 MiB"), peak < 24 * 1048576LL,
                QStringLiteral("max of %1 runs").arg(settings.runs)});
}

// One large package: the unlock to a file against the baseline loop (with and
// without the final flush), interleaved run by run, and the unlock's peak memory.
void benchLargeUnlock(BenchReport &report, const Settings &settings, const QString &version,
                      const QString &package, const QByteArray &key, const QString &password,
                      const QString &directory) {
    using Baseline = QString (*)(const QString &, QByteArrayView, const QString &, bool);
    const Baseline baseline = version == u"v2" ? baselineUnlockV2 : baselineUnlockV1;
    const ProofPackageRestorer restorer = makeRestorer();
    // The package is inspected once, outside the timings, so each timed unlock starts from the
    // same preview.
    const ProofPackagePreview preview = restorer.inspectFile(package);
    // All three kinds write this one path, which is checked and removed after each.
    const QString output = directory + QStringLiteral("/verified-") + version + ".bin";
    Runs unlocks, baselines, unsynced;
    qint64 peak = 0;
    const std::function<void()> kinds[] = {
        [&] {
            // Started just before the timed unlock and stopped after it; only the largest figure
            // over all runs is kept.
            PeakMemory memory;
            unlocks.add(timingOf([&] { restorer.unlockToFile(output, password, preview); }));
            peak = std::max(peak, memory.stop());
        },
        [&] { baselines.add(timingOf([&] { baseline(package, key, output, true); })); },
        [&] { unsynced.add(timingOf([&] { baseline(package, key, output, false); })); }};
    // The order rotates from run to run, so that none always follows the same one.
    for (int run = 0; run < settings.runs; ++run) {
        for (int k = 0; k < 3; ++k) {
            // Run 0 goes unlock, synced baseline, unsynced baseline. Run 1 starts at the synced
            // baseline and run 2 at the unsynced one, and then the cycle repeats.
            kinds[(run + k) % 3]();
            removeOrDie(output, settings.mediaBytes);
        }
    }
    reportLargeUnlock(report, settings, version, {unlocks, baselines, unsynced}, peak);
}

// For profiling: only the unlock of one large package (QVN_BENCH_PROFILE v1 or
// v2), or only its baseline loop (baseline-v1, baseline-v2), QVN_BENCH_RUNS times.
void profileOnly(const Settings &settings, const QString &what, const BenchPackages &packages,
                 const QString &directory) {
    // "v1" and "baseline-v1" pick the V1 package; every other value picks V2.
    const bool v1 = what.endsWith(u"v1");
    const QString package = v1 ? packages.largeV1 : packages.largeV2;
    const ProofPackageRestorer restorer = makeRestorer();
    const ProofPackagePreview preview = restorer.inspectFile(package);
    const QString output = directory + QStringLiteral("/verified.bin");
    // A value that does not start with "baseline" runs the restorer's unlock, so an unknown name
    // profiles the v2 unlock.
    const std::function<void()> work =
        !what.startsWith(u"baseline") ? std::function<void()>([&] {
            restorer.unlockToFile(output, packages.password, preview);
        })
        : v1                          ? std::function<void()>(
                   [&] { baselineUnlockV1(package, packages.largeV1Key, output, true); })
             : std::function<void()>(
                   [&] { baselineUnlockV2(package, packages.largeV2Key, output, true); });
    for (int run = 0; run < settings.runs; ++run) {
        const Timing timing = timingOf(work);
        removeOrDie(output, settings.mediaBytes);
        // The timings are only printed: profile mode builds no report and writes no JSON.
        std::printf("%s %.3f s, processor %.3f s\n", qPrintable(what), timing.wall,
                    timing.processor);
    }
}

void benchSmallUnlocks(BenchReport &report, const BenchPackages &packages,
                       const QString &directory) {
    const ProofPackageRestorer restorer = makeRestorer();
    for (const auto &[version, path] : {std::pair{QStringLiteral("v2"), packages.smallV2},
                                        {QStringLiteral("v1"), packages.smallV1}}) {
        const ProofPackagePreview preview = restorer.inspectFile(path);
        const QString output = directory + QStringLiteral("/small.bin");
        // The removal sits inside the timed work, so each of the 11 timings includes deleting the
        // 1 MiB output.
        const double seconds = medianSeconds(11, [&] {
            restorer.unlockToFile(output, packages.password, preview);
            QFile::remove(output);
        });
        report.add({version + ".small_unlock",
                    version + " unlock to file, 1 MiB media",
                    seconds * 1000,
                    "ms",
                    {},
                    {},
                    QStringLiteral("median of 11")});
    }
}

void benchInspection(BenchReport &report, const BenchPackages &packages) {
    const ProofPackageRestorer restorer = makeRestorer();
    for (const auto &[version, path] : {std::pair{QStringLiteral("v2"), packages.largeV2},
                                        {QStringLiteral("v1"), packages.largeV1}}) {
        // The preview is discarded; only the time of 101 inspections of each large package counts,
        // against a 2 ms target whatever the package size.
        const double seconds = medianSeconds(101, [&] { restorer.inspectFile(path); });
        const double ms = seconds * 1000;
        // The label shows the package size in whole MiB, rounded down.
        report.add({version + ".inspection",
                    QStringLiteral("%1 inspection, %2 MiB package")
                        .arg(version)
                        .arg(QFileInfo(path).size() / 1048576),
                    ms, "ms", QStringLiteral("< 2 ms"), ms < 2, QStringLiteral("median of 101")});
    }
}

void benchKeyDerivation(BenchReport &report) {
    // The OpenSSL side derives 32 bytes with HMAC-SHA-256 from the same iterations, password and
    // 16-byte salt.
    constexpr int iterations = 600000;
    const QString password = QStringLiteral("correct horse battery staple");
    const QByteArray salt = QByteArrayLiteral("sixteen byte slt");
    std::vector<double> ours, theirs;
    for (int run = 0; run < 5; ++run) {
        ours.push_back(secondsOf([&] { derivePbkdf2Key(iterations, password, salt); }));
        theirs.push_back(secondsOf([&] {
            // On this side the UTF-8 conversion is inside the timed work.
            const QByteArray utf8 = password.toUtf8();
            unsigned char key[32];
            PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                              reinterpret_cast<const unsigned char *>(salt.constData()),
                              int(salt.size()), iterations, EVP_sha256(), 32, key);
        }));
    }
    // Ours over OpenSSL's medians: 105 ms against 100 ms gives 1.05x, the most that still meets
    // the target.
    const double ratio = median(ours) / median(theirs);
    report.add({"kdf.ours",
                "key derivation, 600000 iterations",
                median(ours) * 1000,
                "ms",
                {},
                {},
                QStringLiteral("median of 5")});
    report.add({"kdf.openssl",
                "PKCS5_PBKDF2_HMAC, 600000 iterations",
                median(theirs) * 1000,
                "ms",
                {},
                {},
                QStringLiteral("median of 5")});
    report.add({"kdf.ratio",
                "key derivation vs PKCS5_PBKDF2_HMAC",
                ratio,
                "x",
                QStringLiteral("<= 1.05x"),
                ratio <= 1.05,
                {}});
}

void benchSignatureCheck(BenchReport &report, const BenchPackages &packages) {
    const ProofPackagePreview preview = makeRestorer().inspectFile(packages.smallV2);
    // Holds the last run's result, whose status goes into the note.
    ProofCheckResult line;
    const double seconds =
        medianSeconds(201, [&] { line = ProofChecks::signature(preview.record); });
    report.add({"signature_check",
                "Signature check",
                seconds * 1000,
                "ms",
                {},
                {},
                QStringLiteral("median of 201; status %1").arg(line.statusName())});
}

// What hashing the package file while it is read adds to a large verify
// (an unlock to nowhere, as qvnproof verify without --save), runs interleaved.
void benchPackageDigest(BenchReport &report, const Settings &settings,
                        const BenchPackages &packages) {
    const ProofPackageRestorer restorer = makeRestorer();
    for (const auto &[version, path] : {std::pair{QStringLiteral("v2"), packages.largeV2},
                                        {QStringLiteral("v1"), packages.largeV1}}) {
        const ProofPackagePreview preview = restorer.inspectFile(path);
        Runs plain, digested;
        const auto verify = [&](bool digest) {
            UnlockControl control;
            if (digest)
                control.askForPackageDigest();
            // Media goes to the discarding sink with an empty output path, as for a verify that
            // saves nothing.
            restorer.unlockVerified(&MediaSink::discarding, QString(), packages.password, preview,
                                    &control);
            // With a digest asked for, the control must come back holding one; without, it must
            // hold none, or the bench aborts.
            if (control.packageDigest().has_value() != digest)
                std::abort();
        };
        for (int run = 0; run < settings.runs; ++run) {
            // Even runs time the digested verify first, and odd runs time the plain one first.
            for (const bool digest : {run % 2 == 0, run % 2 != 0})
                (digest ? digested : plain).add(timingOf([&] { verify(digest); }));
        }
        // Added time in percent: 2.1 s with the digest against 2.0 s without gives 5%.
        const double added = (digested.medianWall() / plain.medianWall() - 1) * 100;
        report.add({version + ".package_digest",
                    QStringLiteral("%1 verify of %2 MiB: time the package's SHA-256 adds")
                        .arg(version)
                        .arg(settings.mediaBytes / 1048576),
                    added,
                    "%",
                    {},
                    {},
                    QStringLiteral("with: %1; without: %2").arg(digested.note(), plain.note())});
    }
}

QString jsonPath() {
    const QString fromEnvironment = qEnvironmentVariable("QVN_BENCH_JSON");
    // An unset or empty QVN_BENCH_JSON falls back to the path built in as the QVN_BENCH_JSON
    // macro.
    return fromEnvironment.isEmpty() ? QStringLiteral(QVN_BENCH_JSON) : fromEnvironment;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const Settings settings = settingsFromEnvironment();
    // QTemporaryDir removes the directory, with every package and output in it, when main returns.
    QTemporaryDir directory(QDir::tempPath() + QStringLiteral("/qvn_bench_XXXXXX"));
    if (!directory.isValid()) {
        std::fprintf(stderr, "cannot create a temporary directory\n");
        // Exit status 2 when no scratch directory can be made; every other normal return is 0.
        return 2;
    }
    BenchPackages packages;
    // When only batch is chosen, packages stays default-constructed; batch seals its own.
    if (settings.wantsSharedPackages()) {
        std::printf("Sealing packages with %lld MiB of media in %s ...\n",
                    settings.mediaBytes / 1048576, qPrintable(directory.path()));
        // Flushed so that the message shows before the long sealing, even with stdout piped.
        std::fflush(stdout);
        packages = makeBenchPackages(directory.path(), settings.mediaBytes);
    }

    const QString profile = qEnvironmentVariable("QVN_BENCH_PROFILE");
    // Profile mode returns before any section runs, so no report or JSON is written.
    if (!profile.isEmpty()) {
        profileOnly(settings, profile, packages, directory.path());
        return 0;
    }
    BenchReport report;
    if (settings.wants(QStringLiteral("age")))
        benchVersusAge(report, packages, directory.path(), std::max(settings.runs, 9));
    if (settings.wants(QStringLiteral("v2")))
        benchLargeUnlock(report, settings, QStringLiteral("v2"), packages.largeV2,
                         packages.largeV2Key, packages.password, directory.path());
    if (settings.wants(QStringLiteral("v1")))
        benchLargeUnlock(report, settings, QStringLiteral("v1"), packages.largeV1,
                         packages.largeV1Key, packages.password, directory.path());
    if (settings.wants(QStringLiteral("small")))
        benchSmallUnlocks(report, packages, directory.path());
    if (settings.wants(QStringLiteral("inspect")))
        benchInspection(report, packages);
    if (settings.wants(QStringLiteral("kdf")))
        benchKeyDerivation(report);
    if (settings.wants(QStringLiteral("signature")))
        benchSignatureCheck(report, packages);
    if (settings.wants(QStringLiteral("compare")))
        benchVersusHashers(report, packages, directory.path(), std::max(settings.runs, 5));
    if (settings.wants(QStringLiteral("digest")))
        benchPackageDigest(report, settings, packages);
    if (settings.wants(QStringLiteral("batch")))
        benchBatchVerify(report, directory.path(), settings.runs);
    if (settings.wants(QStringLiteral("heif")))
        benchHeifDecode(report, directory.path(), std::max(settings.runs, 5));
    if (settings.wants(QStringLiteral("window")))
        benchWindow(report, directory.path(), std::max(settings.runs, 5));

    const QString json = jsonPath();
    // A failed write is only reported; the exit status stays 0.
    if (!report.writeJson(json, settings.mediaBytes, settings.runs))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(json));
    std::printf("%s; figures written to %s\n",
                report.allMet() ? "All targets met" : "Some targets NOT met", qPrintable(json));
    return 0;
}
