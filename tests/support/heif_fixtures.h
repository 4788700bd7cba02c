#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace qvn::test {

// HEIF pictures made in code with libheif's encoder, for the image format and
// the views.

// How the picture is coded: HEVC (HEIC, x265) or AV1 (AVIF, aom).
enum class HeifCoding { hevc, av1 };

// Whether libheif here can encode, and decode, pictures coded so.
bool canEncodeHeif(HeifCoding coding);
bool canDecodeHeif(HeifCoding coding);
inline bool canEncodeHeic() {
    return canEncodeHeif(HeifCoding::hevc);
}

// A HEIF file of `picture`: stored as given, and marked to be shown turned or
// mirrored as `orientation` says (the EXIF values 1 to 8; libheif writes them
// as irot and imir boxes). An alpha channel is kept when `picture` has one.
// Empty when libheif cannot encode it.
QByteArray heifBytes(const QImage &picture, int orientation, HeifCoding coding);
inline QByteArray heicBytes(const QImage &picture, int orientation = 1) {
    return heifBytes(picture, orientation, HeifCoding::hevc);
}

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
