#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qvn::bench {

// One run of another program: wall seconds and its peak resident memory.
struct ProcessRun {
    double wall = 0;
    qint64 peakBytes = 0;
    int exitCode = -1;
};

// Runs `program` with `arguments`, standard input from `stdinPath` (or
// /dev/null), standard output and error to /dev/null, and waits for it. The
// peak memory comes from GNU time, which starts the program from its own small
// process: a child spawned from this one would count this process's memory
// as its own (the kernel keeps the peak across exec).
ProcessRun runProcess(const QString &program, const QStringList &arguments,
                      const QString &stdinPath = {});

// Several runs of one program: their wall times and the highest peak memory.
struct ProcessSamples {
    std::vector<double> wall;
    qint64 peak = 0;

    void add(const ProcessRun &run);
    // "median s (fastest–slowest)".
    QString spread() const;
};

// Ends the benchmark with `what` on standard error (status 2).
[[noreturn]] void die(const QString &what);

} // namespace qvn::bench
