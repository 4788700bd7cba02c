#pragma once

#include <QByteArray>
#include <QColor>

namespace qvn::test {

// Small media files made in code, for the views and the player.

// A PNG or JPEG picture of one colour with a lighter band, `width` by `height`.
QByteArray pictureBytes(int width, int height, const char *format = "PNG",
                        QColor color = QColor(0x2a, 0x6f, 0x97));

// A mono 16-bit PCM WAV file holding a tone of `milliseconds`.
QByteArray wavTone(int milliseconds, int sampleRate = 8000);

// A Motion-JPEG AVI of `frames` frames at 25 per second, `width` by `height`.
QByteArray mjpegAvi(int width, int height, int frames);

} // namespace qvn::test
