#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace qvn::test {

// A HEIC file of `picture` as phones write one: a grid of `tile` x `tile`
// HEVC pictures (hidden items, each coded on its own with libheif's encoder)
// put together by a `grid` item, the primary one, of the picture's size.
// libheif here cannot write a grid itself, so the tiles are coded one by one
// and their coded data and decoder settings (hvcC) moved into a file written
// here. Empty when libheif cannot encode HEVC; aborts on a file it cannot
// take apart.
QByteArray heicGrid(const QImage &picture, int tile = 512);

} // namespace qvn::test
