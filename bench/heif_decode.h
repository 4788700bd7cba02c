#pragma once

#include "bench_report.h"

#include <QString>

namespace qvn::bench {

// Decoding a 12-megapixel HEIC as phones write it (a grid of 512 x 512 HEVC
// tiles, made here with libheif's encoder) through the viewer's HEIF reader:
// with the tiles decoded one after the other and with libheif's decoding
// threads, and at the media panel's size through QImageReader, `runs` times
// each (the order alternating), medians.
void benchHeifDecode(BenchReport &report, const QString &directory, int runs);

} // namespace qvn::bench
