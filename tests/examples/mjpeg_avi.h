#pragma once

#include <QByteArray>
#include <QList>

namespace qvn::examples {

// A Motion-JPEG video in an AVI file (RIFF, one video stream, an index): the
// smallest video that every desktop player reads and that needs no encoder
// beyond QImage's JPEG writer.
QByteArray mjpegAvi(const QList<QByteArray> &jpegFrames, int width, int height,
                    int framesPerSecond);

} // namespace qvn::examples
