// A HEIF picture read from any bytes through QImageReader, as the viewer reads
// a verified media file: the picture's size from the boxes, then the decode.
// Damaged input may only fail to read; a picture that is read has the size
// the reader reported.

#include "fuzz_support.h"

#include <QBuffer>
#include <QImageReader>

QVN_FUZZ_TARGET(heif) {
    QByteArray bytes = qvn::fuzz::bytesOf(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "heic");
    const QSize reported = reader.size();
    const QImage image = reader.read();
    if (!image.isNull() && image.size() != reported)
        qvn::fuzz::violated("a decoded HEIF picture is not the size its reader reported");
    return 0;
}
