#include "window_timing.h"

#include "process_run.h"
#include "stopwatch.h"

#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/crypto/pbkdf2.h"
#include "verifier/domain/export/proof_package_restorer.h"
#include "viewer_host/viewer_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>

namespace qvn::bench {
namespace {

// The bundled sample photo (a JPEG) that `make run` opens, and its password.
const QString samplePassword = QStringLiteral("quorvane sample");

QString samplePackage() {
    return QStringLiteral(QVN_EXAMPLES_DIR "/harbour-match.qvnproof");
}

QString viewerBinary() {
#ifdef QVN_VIEWER_BINARY
    return QStringLiteral(QVN_VIEWER_BINARY);
#else
    return {};
#endif
}

// Why the section cannot run here; empty when it can.
QString missing() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("no X server (make bench runs under xvfb-run)");
    if (viewerBinary().isEmpty() || !QFileInfo(viewerBinary()).isExecutable())
        return QStringLiteral("quorvane-viewer is not built");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return QStringLiteral("no xdotool");
    return {};
}

qint64 steadyMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The index of the first line from `from` on that starts with `prefix`; -1
// when none comes.
int waitForPrefix(test::ViewerProcess &viewer, const QString &prefix, int from) {
    int found = -1;
    viewer.waitFor([&] {
        for (int i = from; i < viewer.lines().size() && found < 0; ++i) {
            if (viewer.lines()[i].startsWith(prefix))
                found = i;
        }
        return found >= 0;
    });
    return found;
}

int lineOrDie(test::ViewerProcess &viewer, const QString &line, int from) {
    const int at = viewer.waitForLine(line, from);
    if (at < 0)
        die(QStringLiteral("the viewer never wrote \"%1\"").arg(line));
    return at;
}

double secondsBetween(const test::ViewerProcess &viewer, int from, int to) {
    return double(viewer.timeOf(to) - viewer.timeOf(from)) / 1e6;
}

// Processor time of the program's threads so far, from /proc: the main
// thread's, Qt Quick's render thread's, and how long all of them waited for
// a processor (which a quiet machine does not make them do).
struct ThreadTimes {
    double main = 0;
    double render = 0;
    double waited = 0;
};

ThreadTimes threadTimes(qint64 pid) {
    ThreadTimes times;
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedule(tasks + task + QStringLiteral("/schedstat"));
        QFile name(tasks + task + QStringLiteral("/comm"));
        if (!schedule.open(QIODevice::ReadOnly) || !name.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = schedule.readAll().split(' '); // ran, waited (ns)
        if (fields.size() < 2)
            continue;
        const double ran = double(fields[0].toLongLong()) / 1e9;
        times.waited += double(fields[1].toLongLong()) / 1e9;
        if (task == QString::number(pid))
            times.main = ran;
        else if (name.readAll().trimmed() == "QSGRenderThread")
            times.render = ran;
    }
    return times;
}

struct WindowRun {
    double launch = 0;  // process start to the first frame on the screen
    double unlock = 0;  // process start to the first frame showing the unlock screen
    double verdict = 0; // the unlock's start to the verdict's screen line
    double drawn = 0;   // the unlock's start to the first frame showing the verdict
    ThreadTimes atFirstFrame;
};

// The unlock from Enter to the verdict on the screen; false when the password
// field never took the focus (the X server without a window manager now and
// then loses a focus request).
bool timeUnlock(test::ViewerProcess &viewer, const QString &window, WindowRun &run) {
    const int typed = viewer.unlock(window, samplePassword, 0);
    if (viewer.lastFocus(0).second != QLatin1String("focus passwordField"))
        return false;
    const int busy = lineOrDie(viewer, QStringLiteral("busy true"), typed);
    run.verdict = secondsBetween(viewer, busy, lineOrDie(viewer, "screen match", busy));
    run.drawn = secondsBetween(viewer, busy, lineOrDie(viewer, "drawn match", busy));
    return true;
}

// One launch on the sample and its unlock, then the end of the program
// (SIGTERM, which cleans up as closing the window does). None when the
// unlock could not be typed.
std::optional<WindowRun> runOnce(const QString &directory) {
    QTemporaryDir runtime(directory + QStringLiteral("/window-XXXXXX")); // 0700
    QProcessEnvironment env = test::ViewerProcess::environment(runtime.path());
    env.insert(QStringLiteral("QVN_VIEWER_TRACE"), QStringLiteral("clock"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("TMPDIR"), runtime.path());
    test::ViewerProcess viewer(env);
    const qint64 started = steadyMicroseconds();
    viewer.start({samplePackage()});
    const int window = waitForPrefix(viewer, QStringLiteral("window "), 0);
    if (window < 0)
        die(QStringLiteral("the viewer showed no window"));
    WindowRun run;
    run.atFirstFrame = threadTimes(viewer.process().processId());
    run.launch = double(viewer.timeOf(window) - started) / 1e6;
    const int unlock = lineOrDie(viewer, QStringLiteral("drawn unlock"), 0);
    run.unlock = double(viewer.timeOf(unlock) - started) / 1e6;
    const bool typed = timeUnlock(viewer, viewer.lines()[window].mid(7), run);
    ::kill(pid_t(viewer.process().processId()), SIGTERM);
    viewer.waitForExit();
    return typed ? std::optional(run) : std::nullopt;
}

WindowRun runOrDie(const QString &directory) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (const std::optional<WindowRun> run = runOnce(directory))
            return *run;
    }
    die(QStringLiteral("the password field of the viewer never took the focus"));
}

// The key derivation the sample's unlock starts with, alone.
double keyDerivation(int runs) {
    const ProofPackagePreview preview =
        ProofPackageRestorer(std::make_shared<DefaultArchiveEncryptionHandler>())
            .inspectFile(samplePackage());
    const ProofContainerKdf &kdf = preview.container.meta().kdf;
    const QByteArray salt = QByteArray::fromBase64(kdf.salt_b64.toLatin1());
    return medianSeconds(runs, [&] { derivePbkdf2Key(kdf.iterations, samplePassword, salt); });
}

// qvnproof verifying the same package, the whole process, for comparison.
double commandLine(const QString &directory, int runs) {
    const QString passwordFile = directory + QStringLiteral("/sample-password.txt");
    QFile password(passwordFile);
    if (!password.open(QIODevice::WriteOnly) || password.write(samplePassword.toUtf8()) < 0)
        die(QStringLiteral("cannot write %1").arg(passwordFile));
    password.close();
    ProcessSamples samples;
    for (int run = 0; run < runs; ++run) {
        const ProcessRun verify = runProcess(
            QStringLiteral(QVN_QVNPROOF_BINARY),
            {QStringLiteral("verify"), QStringLiteral("--password-stdin"), samplePackage()},
            passwordFile);
        if (verify.exitCode != 0)
            die(QStringLiteral("qvnproof verify ended with %1").arg(verify.exitCode));
        samples.add(verify);
    }
    return median(samples.wall);
}

Figure ms(const QString &key, const QString &label, double seconds, const QString &note,
          double target = -1) {
    Figure figure{key, label, seconds * 1000, "ms", {}, {}, note};
    if (target >= 0) {
        figure.target = QStringLiteral("<= %1 ms").arg(target * 1000, 0, 'f', 0);
        figure.met = seconds <= target;
    }
    return figure;
}

} // namespace

void benchWindow(BenchReport &report, const QString &directory, int runs) {
    if (const QString why = missing(); !why.isEmpty()) {
        std::printf("The window's figures are skipped: %s.\n", qPrintable(why));
        return;
    }
    std::printf("Launching quorvane-viewer %d times ...\n", runs + 1);
    std::fflush(stdout);
    runOrDie(directory); // fonts, shaders and libraries into the caches
    std::vector<double> launch, unlock, verdict, drawn, main, render, waited;
    for (int run = 0; run < runs; ++run) {
        const WindowRun timed = runOrDie(directory);
        launch.push_back(timed.launch);
        unlock.push_back(timed.unlock);
        verdict.push_back(timed.verdict);
        drawn.push_back(timed.drawn);
        main.push_back(timed.atFirstFrame.main);
        render.push_back(timed.atFirstFrame.render);
        waited.push_back(timed.atFirstFrame.waited);
    }
    const double floor = keyDerivation(runs);
    const QString note = QStringLiteral("median of %1 after one warm-up").arg(runs);
    report.add(ms("window.launch_to_first_frame", "window: process start to first frame",
                  median(launch), note, 0.4));
    const QString load = QStringLiteral("median of %1; its threads waited %2 ms for a processor")
                             .arg(runs)
                             .arg(median(waited) * 1000, 0, 'f', 0);
    report.add(ms("window.launch_main_thread", "window: main thread's processor time to it",
                  median(main), load));
    report.add(ms("window.launch_render_thread", "window: render thread's processor time to it",
                  median(render), load));
    report.add(ms("window.launch_to_unlock_screen",
                  "window: process start to the unlock screen drawn", median(unlock), note));
    report.add(ms("window.kdf_floor", "key derivation alone, sample package", floor,
                  QStringLiteral("median of %1").arg(runs)));
    report.add(ms("window.enter_to_verdict", "window: unlock start to verdict screen",
                  median(verdict), note));
    report.add(ms("window.verdict_above_floor", "window: verdict above the key derivation",
                  median(verdict) - floor, note, 0.1));
    report.add(ms("window.verdict_drawn_above_floor",
                  "window: verdict on the screen above the key derivation", median(drawn) - floor,
                  note));
    report.add(ms("window.cli_above_floor", "qvnproof verify (whole process) above it",
                  commandLine(directory, runs) - floor, QStringLiteral("median of %1").arg(runs)));
}

} // namespace qvn::bench
