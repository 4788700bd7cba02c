#pragma once

namespace qvn {

// What both programs do first, before any secret or plaintext exists:
// - no core dumps (PR_SET_DUMPABLE off and a core size limit of 0): a core
//   taken while a package is open would hold its password and media. This
//   also closes /proc/PID/fd and /proc/PID/mem to the user's other processes;
//   the process's own /proc/self/fd/N still opens;
// - SIGPIPE and SIGXFSZ ignored: a write to a closed pipe or past the file
//   size limit (ulimit -f) fails with EPIPE or EFBIG, which the write reports,
//   instead of ending the run before its private files are removed.
void protectProcess();

} // namespace qvn
