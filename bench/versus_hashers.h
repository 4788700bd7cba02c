#pragma once

#include "bench_packages.h"
#include "bench_report.h"

namespace qvn::bench {

// `qvnproof compare` (a loose copy against the large v2 package) against
// `openssl dgst -sha256` and `sha256sum` reading the same file, whole
// processes in turn: the time ratios and the comparison's peak memory above
// start-up. `runs` rounds.
void benchVersusHashers(BenchReport &report, const BenchPackages &packages,
                        const QString &directory, int runs);

} // namespace qvn::bench
