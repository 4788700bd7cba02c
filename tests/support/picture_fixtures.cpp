#include "support/picture_fixtures.h"

#include "support/byte_order.h"

#include <QBuffer>
#include <QtEndian>

namespace qvn::test {

namespace {

using namespace qvn::test::be;

// A JPEG marker segment: the marker, then the length (which counts itself).
QByteArray segment(quint8 marker, const QByteArray &body) {
    QByteArray out;
    out += char(0xFF);
    out += char(marker);
    putU16(out, quint16(body.size() + 2));
    return out + body;
}

quint32 crc32(const QByteArray &bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk: length, type, data and the CRC of type and data.
QByteArray pngChunk(const char *type, const QByteArray &data) {
    QByteArray out;
    putU32(out, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out += typed;
    putU32(out, crc32(typed));
    return out;
}

} // namespace

QByteArray progressiveJpegHeader(int width, int height) {
    QByteArray quantisation(1, '\0'); // 8-bit table 0
    quantisation += QByteArray(64, '\x01');
    QByteArray frame(1, '\x08'); // 8 bits a sample
    putU16(frame, quint16(height));
    putU16(frame, quint16(width));
    frame += QByteArray("\x03"
                        "\x01\x11\x00"
                        "\x02\x11\x00"
                        "\x03\x11\x00",
                        10);     // three components, none subsampled, table 0
    QByteArray huffman(1, '\0'); // DC table 0: one code of one bit, for category 0
    huffman += QByteArray(1, '\x01') + QByteArray(15, '\0') + QByteArray(1, '\0');
    // The first DC scan of all three components (Ss 0, Se 0, Ah Al 0).
    const QByteArray scan("\x03\x01\x00\x02\x00\x03\x00\x00\x00\x00", 10);
    QByteArray out("\xFF\xD8", 2);
    out += segment(0xDB, quantisation) + segment(0xC2, frame) + segment(0xC4, huffman) +
           segment(0xDA, scan);
    out += QByteArray(256, '\0'); // the scan's first blocks, all zero
    return out + QByteArray("\xFF\xD9", 2);
}

QByteArray pngHeader(int width, int height) {
    QByteArray header;
    putU32(header, quint32(width));
    putU32(header, quint32(height));
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", {}) +
           pngChunk("IEND", {});
}

QByteArray jpegWithOrientation(const QImage &picture, quint16 orientation) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);       // big-endian TIFF, first IFD at 8
    exif += QByteArray("\0\x01", 2);                   // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, 1 value
    putU16(exif, orientation);
    exif += QByteArray("\0\0\0\0\0\0", 6); // value padding, no next IFD
    return jpeg.left(2) + segment(0xE1, exif) + jpeg.mid(2);
}

} // namespace qvn::test
