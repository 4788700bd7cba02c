/*
 * Makes media files for tests. JPEGs get EXIF fields through Exiv2, and an MP4 is produced by
 * gst-launch-1.0 and then stamped with a creation time. Pictures are encoded with QImage, a WAV
 * tone is written as 16-bit mono PCM, and an MJPEG AVI is assembled chunk by chunk. The RIFF files
 * are nested chunks written little-endian. The MP4 time is patched big-endian into the movie
 * header. A failing tool run or a missing header gives an empty array.
 */
#include "support/media_fixtures.h"

#include "support/byte_order.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <exiv2/exiv2.hpp>

#include <cmath>

namespace qvn::test {

namespace {

using namespace qvn::test::le;

// Overwrites four bytes already present; mjpegAvi uses it to set the RIFF size once the whole file
// exists.
void setU32(QByteArray &out, qsizetype at, quint32 v) {
    qToLittleEndian(v, out.data() + at);
}

// A chunk: four-character code, little-endian size, data, a pad byte to even.
QByteArray chunk(const char *fourcc, const QByteArray &data) {
    QByteArray out(fourcc, 4);
    putU32(out, quint32(data.size()));
    out += data;
    // The pad byte is not counted in the size: 5 data bytes give size 5 and 14 bytes in all.
    if (data.size() % 2)
        out.append('\0');
    return out;
}

QByteArray list(const char *type, const QByteArray &content) {
    return chunk("LIST", QByteArray(type, 4) + content);
}

QImage frame(int width, int height, int index) {
    QImage image(width, height, QImage::Format_RGB32);
    // The colour and bar position change with index so that frames differ: frame 3 has red 35 and
    // a bar starting at x 12, wrapped by the width.
    image.fill(QColor(20 + index * 5 % 200, 90, 160));
    QPainter painter(&image);
    painter.fillRect(index * 4 % width, 0, width / 6, height, Qt::white);
    return image;
}

QByteArray encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

// hdrl nests avih, then an strl list holding strh and strf. Width, height, frame count and
// maxFrame, the largest JPEG's byte size, are the values that vary.
QByteArray aviHeader(int width, int height, int frames, quint32 maxFrame) {
    QByteArray avih;
    for (quint32 v : {40000u, maxFrame * 25u, 0u, 0x10u, quint32(frames), 0u, 1u, maxFrame,
                      quint32(width), quint32(height), 0u, 0u, 0u, 0u})
        putU32(avih, v);
    QByteArray strh("vidsMJPG", 8);
    for (quint32 v : {0u, 0u, 0u, 1u, 25u, 0u, quint32(frames), maxFrame, 0xFFFFFFFFu, 0u})
        putU32(strh, v);
    for (quint16 v : {quint16(0), quint16(0), quint16(width), quint16(height)})
        putU16(strh, v);
    QByteArray strf;
    for (quint32 v : {40u, quint32(width), quint32(height)})
        putU32(strf, v);
    putU16(strf, 1);
    putU16(strf, 24);
    strf += QByteArray("MJPG", 4);
    for (quint32 v : {quint32(width * height * 3), 0u, 0u, 0u, 0u})
        putU32(strf, v);
    return list("hdrl",
                chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
}

// Degrees as EXIF writes them: three rationals, degrees, minutes and seconds.
std::string exifDegrees(double value) {
    // The sign is dropped because the reference tags carry the hemisphere. 48.8584 gives 48
    // degrees, 51 minutes and 30.24 seconds, written as "48/1 51/1 302400/10000".
    const double magnitude = std::fabs(value);
    const int degrees = int(magnitude);
    const int minutes = int((magnitude - degrees) * 60);
    const double seconds = ((magnitude - degrees) * 60 - minutes) * 60;
    return QStringLiteral("%1/1 %2/1 %3/10000")
        .arg(degrees)
        .arg(minutes)
        .arg(qint64(std::llround(seconds * 10000)))
        .toStdString();
}

void setText(Exiv2::ExifData &exif, const char *key, const QString &text) {
    // Empty text leaves the tag unset rather than writing an empty value.
    if (!text.isEmpty())
        exif[key] = text.toStdString();
}

// Seconds from 1904 to 1970: the epoch of QuickTime and MP4 times.
constexpr quint64 mp4EpochOffset = 2082844800;

// Writes `created` as the creation and modification times of the movie header.
bool setMovieHeaderTimes(QByteArray &mp4, const QDateTime &created) {
    // The search finds the type name. The size sits 4 bytes before it, so at + 4 is the version
    // byte and at + 8 the first time field, and 24 bytes are required from `at`.
    const qsizetype at = mp4.indexOf("mvhd");
    if (at < 0 || at + 24 > mp4.size())
        return false;
    // Unix time 0 becomes 2082844800.
    const quint64 seconds = quint64(created.toSecsSinceEpoch()) + mp4EpochOffset;
    char *fields = mp4.data() + at + 8; // after the box type, the version and the flags
    // Version 1 stores 64-bit times and version 0 32-bit ones. Creation is written first and
    // modification right after it.
    if (mp4.at(at + 4) == 1) {
        qToBigEndian(seconds, fields);
        qToBigEndian(seconds, fields + 8);
    } else {
        qToBigEndian(quint32(seconds), fields);
        qToBigEndian(quint32(seconds), fields + 4);
    }
    return true;
}

} // namespace

QByteArray jpegWithExif(const ExifFields &fields, int width, int height) {
    const QByteArray jpeg = pictureBytes(width, height, "JPEG");
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte *>(jpeg.constData()), long(jpeg.size()));
    Exiv2::ExifData exif;
    setText(exif, "Exif.Image.Make", fields.make);
    setText(exif, "Exif.Image.Model", fields.model);
    setText(exif, "Exif.Photo.LensModel", fields.lens);
    setText(exif, "Exif.Image.Software", fields.software);
    setText(exif, "Exif.Photo.DateTimeOriginal", fields.dateTimeOriginal);
    setText(exif, "Exif.Photo.OffsetTimeOriginal", fields.offsetTimeOriginal);
    // GPS is written only when both coordinates are present.
    if (fields.latitude && fields.longitude) {
        exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string(*fields.latitude < 0 ? "S" : "N");
        exif["Exif.GPSInfo.GPSLatitude"] = exifDegrees(*fields.latitude);
        exif["Exif.GPSInfo.GPSLongitudeRef"] = std::string(*fields.longitude < 0 ? "W" : "E");
        exif["Exif.GPSInfo.GPSLongitude"] = exifDegrees(*fields.longitude);
    }
    // Orientation 0 writes no tag.
    if (fields.orientation)
        exif["Exif.Image.Orientation"] = uint16_t(fields.orientation);
    image->setExifData(exif);
    // writeMetadata rewrites the image in Exiv2's in-memory IO, which is then read back whole.
    image->writeMetadata();
    Exiv2::BasicIo &io = image->io();
    io.open();
    QByteArray out(qsizetype(io.size()), Qt::Uninitialized);
    io.read(reinterpret_cast<Exiv2::byte *>(out.data()), long(out.size()));
    io.close();
    return out;
}

QByteArray mp4WithCreationTime(const QDateTime &createdUtc) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    QProcess gst;
    gst.start(QStringLiteral("gst-launch-1.0"),
              {QStringLiteral("-q"), QStringLiteral("videotestsrc"),
               QStringLiteral("num-buffers=20"), QStringLiteral("!"),
               QStringLiteral("video/x-raw,width=64,height=48,framerate=10/1"), QStringLiteral("!"),
               QStringLiteral("x264enc"), QStringLiteral("!"), QStringLiteral("mp4mux"),
               QStringLiteral("!"), QStringLiteral("filesink"),
               QStringLiteral("location=") + path});
    // Waits up to 60 seconds. A timeout, a crash or a non-zero exit gives an empty result.
    if (!gst.waitForFinished(60000) || gst.exitStatus() != QProcess::NormalExit ||
        gst.exitCode() != 0)
        return {};
    QFile file(path);
    // A file that cannot be opened leaves mp4 empty, and setMovieHeaderTimes then returns false.
    QByteArray mp4 = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!setMovieHeaderTimes(mp4, createdUtc))
        return {};
    return mp4;
}

QByteArray pictureBytes(int width, int height, const char *format, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    // A lighter middle third keeps the picture from being one flat colour.
    painter.fillRect(0, height / 3, width, height / 3, color.lighter(150));
    return encoded(image, format);
}

QByteArray wavTone(int milliseconds, int sampleRate) {
    // 500 ms at 44100 Hz gives 22050 samples.
    const int samples = sampleRate * milliseconds / 1000;
    QByteArray fmt;
    putU16(fmt, 1);
    putU16(fmt, 1);
    putU32(fmt, quint32(sampleRate));
    // Mono 16-bit PCM: the byte rate is the sample rate × 2, with 2-byte blocks of 16 bits.
    putU32(fmt, quint32(sampleRate * 2));
    putU16(fmt, 2);
    putU16(fmt, 16);
    QByteArray data;
    data.reserve(samples * 2);
    for (int i = 0; i < samples; ++i)
        putU16(data, quint16(qint16(8000 * std::sin(2 * M_PI * 440.0 * i / sampleRate))));
    return chunk("RIFF", QByteArray("WAVE", 4) + chunk("fmt ", fmt) + chunk("data", data));
}

QByteArray mjpegAvi(int width, int height, int frames) {
    QByteArray movi("movi", 4);
    QByteArray index;
    quint32 maxFrame = 0;
    for (int i = 0; i < frames; ++i) {
        const QByteArray jpeg = encoded(frame(width, height, i), "JPEG");
        maxFrame = std::max<quint32>(maxFrame, quint32(jpeg.size()));
        index += QByteArray("00dc", 4);
        putU32(index, 0x10);
        // The offset is counted from the start of the "movi" type, taken before the chunk is
        // appended, so the first frame is at 4.
        putU32(index, quint32(movi.size()));
        putU32(index, quint32(jpeg.size()));
        movi += chunk("00dc", jpeg);
    }
    QByteArray riff = QByteArray("AVI ", 4) + aviHeader(width, height, frames, maxFrame) +
                      chunk("LIST", movi) + chunk("idx1", index);
    QByteArray out = chunk("RIFF", riff);
    // The size at byte 4 is set to everything after the 8-byte RIFF header.
    setU32(out, 4, quint32(out.size() - 8));
    return out;
}

} // namespace qvn::test
