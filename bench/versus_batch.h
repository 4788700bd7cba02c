#pragma once

#include "bench_report.h"

#include <QString>

namespace qvn::bench {

// qvnproof verify over many packages at once: 200 packages of 5 MiB sealed
// with 100,000 key-derivation iterations, checked by one process with
// --jobs 2, by the same process with --jobs 1 (one by one), and by
// `xargs -P2` running one qvnproof per package. Whole processes in turn,
// `runs` rounds; builds its own packages in `directory`.
void benchBatchVerify(BenchReport &report, const QString &directory, int runs);

} // namespace qvn::bench
