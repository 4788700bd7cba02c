/*
 * Builds a Motion-JPEG AVI in memory from frames that are already JPEG-encoded. mjpegAvi walks the
 * frames once, appending each as a "00dc" chunk to the movi list while recording its index entry
 * and tracking the largest frame size. Only after that can it write the headers, which need that
 * size and the frame count. The result is a RIFF "AVI " chunk holding the header list, the movi
 * list and the idx1 index, with every integer written little-endian by u32 and u16.
 */
#include "mjpeg_avi.h"

#include <QtEndian>

namespace qvn::examples {

namespace {

void u32(QByteArray &out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void u16(QByteArray &out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// A chunk: four-character code, little-endian size, data, padded to even length.
QByteArray chunk(const char *fourcc, const QByteArray &data) {
    // The size field holds the unpadded length, and the pad byte keeps the next chunk at an even
    // offset: a 5-byte payload gives 4 + 4 + 5 + 1 = 14 bytes.
    QByteArray out(fourcc, 4);
    u32(out, quint32(data.size()));
    out += data;
    if (data.size() % 2)
        out += '\0';
    return out;
}

QByteArray list(const char *type, const QByteArray &content) {
    return chunk("LIST", QByteArray(type, 4) + content);
}

// The division is integer: at 12 frames per second a frame lasts 83333 microseconds. The byte rate
// assumes every frame is as large as the largest.
QByteArray mainHeader(int frames, int width, int height, int fps, quint32 largest) {
    QByteArray h;
    u32(h, quint32(1000000 / fps)); // microseconds per frame
    u32(h, largest * quint32(fps)); // max bytes per second
    u32(h, 0);                      // padding granularity
    u32(h, 0x10);                   // has an index
    u32(h, quint32(frames));
    u32(h, 0); // initial frames
    u32(h, 1); // streams
    u32(h, largest);
    u32(h, quint32(width));
    u32(h, quint32(height));
    for (int i = 0; i < 4; ++i)
        u32(h, 0);
    return chunk("avih", h);
}

QByteArray streamList(int frames, int width, int height, int fps, quint32 largest) {
    QByteArray strh("vidsMJPG", 8);
    u32(strh, 0);               // flags
    u32(strh, 0);               // priority, language
    u32(strh, 0);               // initial frames
    u32(strh, 1);               // scale
    u32(strh, quint32(fps));    // rate
    u32(strh, 0);               // start
    u32(strh, quint32(frames)); // length
    u32(strh, largest);         // suggested buffer size
    u32(strh, 0xFFFFFFFF);      // quality: default
    u32(strh, 0);               // sample size: varies
    u16(strh, 0);
    u16(strh, 0);
    u16(strh, quint16(width));
    u16(strh, quint16(height));
    QByteArray strf;
    // 40 is this format block's own length: its fields take 4+4+4+2+2+4+4+16 bytes. The image size
    // assumes 3 bytes a pixel, which gives 62208 at 192×108.
    u32(strf, 40);
    u32(strf, quint32(width));
    u32(strf, quint32(height));
    u16(strf, 1);  // planes
    u16(strf, 24); // bits per pixel
    strf += QByteArray("MJPG", 4);
    u32(strf, quint32(width * height * 3));
    for (int i = 0; i < 4; ++i)
        u32(strf, 0);
    return list("strl", chunk("strh", strh) + chunk("strf", strf));
}

} // namespace

QByteArray mjpegAvi(const QList<QByteArray> &jpegFrames, int width, int height,
                    int framesPerSecond) {
    quint32 largest = 0;
    QByteArray movi("movi", 4);
    QByteArray index;
    for (const QByteArray &frame : jpegFrames) {
        largest = std::max(largest, quint32(frame.size()));
        index += QByteArray("00dc", 4);
        u32(index, 0x10);                 // key frame
        // Read before the frame is appended, so the first frame's offset is 4, the length of
        // "movi" itself.
        u32(index, quint32(movi.size())); // from the "movi" code
        u32(index, quint32(frame.size()));
        movi += chunk("00dc", frame);
    }
    const int frames = int(jpegFrames.size());
    const QByteArray hdrl =
        list("hdrl", mainHeader(frames, width, height, framesPerSecond, largest) +
                         streamList(frames, width, height, framesPerSecond, largest));
    const QByteArray body =
        QByteArray("AVI ", 4) + hdrl + chunk("LIST", movi) + chunk("idx1", index);
    return chunk("RIFF", body);
}

} // namespace qvn::examples
