#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

namespace qvn::test {

// Small media files made in code, for the views and the player.

// A PNG or JPEG picture of one colour with a lighter band, `width` by `height`.
QByteArray pictureBytes(int width, int height, const char *format = "PNG",
                        QColor color = QColor(0x2a, 0x6f, 0x97));

// A mono 16-bit PCM WAV file holding a tone of `milliseconds`.
QByteArray wavTone(int milliseconds, int sampleRate = 8000);

// A Motion-JPEG AVI of `frames` frames at 25 per second, `width` by `height`.
QByteArray mjpegAvi(int width, int height, int frames);

// What a camera writes into a picture's EXIF; empty texts and absent values
// are left out.
struct ExifFields {
    QString make;
    QString model;
    QString lens;
    QString software;
    QString dateTimeOriginal;   // "2024:03:05 08:08:09"
    QString offsetTimeOriginal; // "+01:00"
    std::optional<double> latitude;
    std::optional<double> longitude;
    int orientation = 0;
};

// A JPEG made by Qt's image writer with `fields` written into its EXIF by exiv2.
QByteArray jpegWithExif(const ExifFields &fields, int width = 64, int height = 48);

// A two-second H.264 MP4 made by GStreamer (gst-launch-1.0, x264enc, mp4mux)
// whose movie header says it was created at `createdUtc`; empty when
// GStreamer cannot make it (scripts/install-deps installs what it needs).
QByteArray mp4WithCreationTime(const QDateTime &createdUtc);

} // namespace qvn::test
