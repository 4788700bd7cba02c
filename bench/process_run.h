#pragma once

#include <QString>
#include <QStringList>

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

} // namespace qvn::bench
