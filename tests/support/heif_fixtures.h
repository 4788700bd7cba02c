#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace qvn::test {

// HEIF pictures made in code with libheif's encoder, for the image format and
// the views.

// Whether libheif here has an HEVC encoder (x265) to make HEIC files with.
bool canEncodeHeic();

// A HEIC file of `picture`: stored as given, and marked to be shown turned or
// mirrored as `orientation` says (the EXIF values 1 to 8; libheif writes them
// as irot and imir boxes). An alpha channel is kept when `picture` has one.
// Empty when libheif cannot encode it.
QByteArray heicBytes(const QImage &picture, int orientation = 1);

// The quadrant colours of quadrantPicture(), left to right, top to bottom.
struct Quadrants {
    static inline const QColor topLeft{220, 30, 30};
    static inline const QColor topRight{30, 200, 40};
    static inline const QColor bottomLeft{30, 40, 220};
    static inline const QColor bottomRight{240, 220, 30};
};

// A picture of four solid quadrants in the Quadrants colours. With `alpha`,
// the bottom right quadrant is fully transparent.
QImage quadrantPicture(QSize size, bool alpha = false);

// The colour at the centre of one quadrant (0 top left, 1 top right,
// 2 bottom left, 3 bottom right) of `image`.
QColor quadrantColor(const QImage &image, int quadrant);

// Whether two colours differ by at most `tolerance` in each of R, G, B and A:
// HEVC is lossy.
bool roughlyEqual(const QColor &a, const QColor &b, int tolerance = 24);

} // namespace qvn::test
