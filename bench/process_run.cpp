/*
 * Runs other programs under GNU time and collects wall time, exit status and peak memory for each
 * run. runProcess builds an argv for time, which writes the child's peak to a temporary file. It
 * sends standard input from a file and output to /dev/null, then spawns the command and waits for
 * it. ProcessSamples gathers several runs, keeping every wall time but only the largest peak, and
 * die ends the benchmark on a fatal error.
 */
#include "process_run.h"

#include "stopwatch.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace qvn::bench {

namespace {

QString gnuTime() {
    // Looked up once per process; an empty path means GNU time is not installed.
    static const QString path = QStandardPaths::findExecutable(QStringLiteral("time"));
    return path;
}

} // namespace

ProcessRun runProcess(const QString &program, const QStringList &arguments,
                      const QString &stdinPath) {
    QTemporaryFile peakFile;
    // The default ProcessRun carries exitCode -1, which every caller's exit-code check treats as
    // failure.
    if (gnuTime().isEmpty() || !peakFile.open())
        return {};
    // storage owns the bytes that argv points into, so it must outlive the spawn; %M makes time
    // print the maximum resident set size in kilobytes.
    std::vector<QByteArray> storage{
        QFile::encodeName(gnuTime()), "-f", "%M", "-o", QFile::encodeName(peakFile.fileName()),
        QFile::encodeName(program)};
    for (const QString &argument : arguments)
        storage.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    // Iterating by reference matters: data() on a copy would point into a temporary.
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const QByteArray input = QFile::encodeName(stdinPath.isEmpty() ? "/dev/null" : stdinPath);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    ProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    // The timer runs from before the spawn, so wall time includes GNU time's own start-up.
    if (::wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child killed by a signal is reported as 128 plus the signal, as shells do: SIGKILL (9)
    // gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // GNU time writes "Command exited with non-zero status N" before the figure.
    const QList<QByteArray> lines = peakFile.readAll().trimmed().split('\n');
    // Only the last line is parsed; an empty file yields 0 bytes.
    run.peakBytes = lines.constLast().trimmed().toLongLong() * 1024;
    return run;
}

void ProcessSamples::add(const ProcessRun &run) {
    wall.push_back(run.wall);
    // The peak kept is the maximum over all runs, not a median.
    peak = std::max(peak, run.peakBytes);
}

QString ProcessSamples::spread() const {
    const auto [low, high] = std::minmax_element(wall.begin(), wall.end());
    return QStringLiteral("%1 s (%2–%3)")
        .arg(median(wall), 0, 'f', 3)
        .arg(*low, 0, 'f', 3)
        .arg(*high, 0, 'f', 3);
}

void die(const QString &what) {
    std::fprintf(stderr, "bench: %s\n", qPrintable(what));
    std::exit(2);
}

} // namespace qvn::bench
