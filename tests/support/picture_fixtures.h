#pragma once

#include <QByteArray>
#include <QImage>

namespace qvn::test {

// Picture files made in code whose header says more than their content holds,
// for the checks that read a picture's header before decoding it.

// The start of a progressive JPEG (SOI, a quantisation and a Huffman table,
// SOF2 with three full-resolution components, the first scan's header and a
// few bytes of it): a few hundred bytes that claim `width` x `height`.
// libjpeg would hold the coefficients of the whole claimed picture to decode it.
QByteArray progressiveJpegHeader(int width, int height);

// A PNG whose IHDR claims `width` x `height`, with an empty IDAT and IEND.
QByteArray pngHeader(int width, int height);

// A JPEG of `picture` whose EXIF orientation is `orientation`
// (6: the camera was turned, the picture is shown turned 90° clockwise).
QByteArray jpegWithOrientation(const QImage &picture, quint16 orientation);

} // namespace qvn::test
