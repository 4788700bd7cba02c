#include "support/media_fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cmath>

namespace qvn::test {

namespace {

void putU32(QByteArray &out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void putU16(QByteArray &out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void setU32(QByteArray &out, qsizetype at, quint32 v) {
    qToLittleEndian(v, out.data() + at);
}

// A chunk: four-character code, little-endian size, data, a pad byte to even.
QByteArray chunk(const char *fourcc, const QByteArray &data) {
    QByteArray out(fourcc, 4);
    putU32(out, quint32(data.size()));
    out += data;
    if (data.size() % 2)
        out.append('\0');
    return out;
}

QByteArray list(const char *type, const QByteArray &content) {
    return chunk("LIST", QByteArray(type, 4) + content);
}

QImage frame(int width, int height, int index) {
    QImage image(width, height, QImage::Format_RGB32);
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

} // namespace

QByteArray pictureBytes(int width, int height, const char *format, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.fillRect(0, height / 3, width, height / 3, color.lighter(150));
    return encoded(image, format);
}

QByteArray wavTone(int milliseconds, int sampleRate) {
    const int samples = sampleRate * milliseconds / 1000;
    QByteArray fmt;
    putU16(fmt, 1);
    putU16(fmt, 1);
    putU32(fmt, quint32(sampleRate));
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
        putU32(index, quint32(movi.size()));
        putU32(index, quint32(jpeg.size()));
        movi += chunk("00dc", jpeg);
    }
    QByteArray riff = QByteArray("AVI ", 4) + aviHeader(width, height, frames, maxFrame) +
                      chunk("LIST", movi) + chunk("idx1", index);
    QByteArray out = chunk("RIFF", riff);
    setU32(out, 4, quint32(out.size() - 8));
    return out;
}

} // namespace qvn::test
