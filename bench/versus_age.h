#pragma once

#include "bench_packages.h"
#include "bench_report.h"

namespace qvn::bench {

// Whole qvnproof processes against `age -d` decrypting the same amount of
// data, run in turn: verify with and without --save (to tmpfs) for both
// package versions, peak memory above start-up, inspect's start-up time and
// the viewer's unlock to its private file. `runs` pairs of each.
void benchVersusAge(BenchReport &report, const BenchPackages &packages, const QString &directory,
                    int runs);

} // namespace qvn::bench
