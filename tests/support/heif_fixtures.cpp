/*
 * Makes HEIF pictures with libheif and compares the pictures tests decode. heifBytes turns a
 * QImage into a libheif interleaved RGB or RGBA image and encodes it with HEVC or AV1 at quality
 * 90, stamped with the requested orientation. The written file is collected through a writer
 * callback into a QByteArray. Every libheif handle lives in a unique_ptr with its own release
 * function, so each early empty return frees whatever was made. quadrantPicture, quadrantColor and
 * roughlyEqual draw a four-colour picture and compare the colours at its quadrant centres within a
 * tolerance.
 */
#include "support/heif_fixtures.h"

#include "viewer/imageformats/heif_library.h"

#include <QPainter>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

namespace qvn::test {

namespace {

// Turns a C release function into a unique_ptr deleter, so each handle alias frees its object with
// the matching libheif call.
template <typename T, void (*Free)(T *)> struct Deleter {
    void operator()(T *p) const { Free(p); }
};
void freeImage(heif_image *image) {
    heif_image_release(image);
}
using Context = std::unique_ptr<heif_context, Deleter<heif_context, heif_context_free>>;
using Image = std::unique_ptr<heif_image, Deleter<heif_image, freeImage>>;
using Encoder = std::unique_ptr<heif_encoder, Deleter<heif_encoder, heif_encoder_release>>;
using Options = std::unique_ptr<heif_encoding_options,
                                Deleter<heif_encoding_options, heif_encoding_options_free>>;

// The picture as libheif's interleaved 8-bit RGB or RGBA.
Image heifImageOf(const QImage &picture) {
    const bool alpha = picture.hasAlphaChannel();
    // Converting to RGB888 or RGBA8888 gives scanlines whose bytes already run R, G, B (and A),
    // the order of libheif's interleaved chroma.
    const QImage rgb =
        picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    heif_image *raw = nullptr;
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &raw)
            .code != heif_error_Ok)
        return {};
    // The image is owned from here on, so a failing plane allocation still releases it.
    Image image(raw);
    if (heif_image_add_plane(raw, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code !=
        heif_error_Ok)
        return {};
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    const qsizetype rowBytes = qsizetype(rgb.width()) * (alpha ? 4 : 3);
    // Rows are copied one by one because libheif's stride can differ from QImage's line length.
    // Only width × 3 or 4 bytes per row are copied, e.g. 30 bytes for a 10-pixel RGB row.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rowBytes));
    return image;
}

heif_error appendTo(heif_context *, const void *data, size_t size, void *bytes) {
    static_cast<QByteArray *>(bytes)->append(static_cast<const char *>(data), qsizetype(size));
    heif_error ok{}; // heif_error_Ok, no sub-code
    ok.message = "";
    return ok;
}

heif_compression_format compressionOf(HeifCoding coding) {
    // Any coding other than av1 maps to HEVC.
    return coding == HeifCoding::av1 ? heif_compression_AV1 : heif_compression_HEVC;
}

} // namespace

bool canEncodeHeif(HeifCoding coding) {
    HeifLibrary::use();
    return heif_have_encoder_for_format(compressionOf(coding)) != 0;
}

bool canDecodeHeif(HeifCoding coding) {
    HeifLibrary::use();
    return heif_have_decoder_for_format(compressionOf(coding)) != 0;
}

QByteArray heifBytes(const QImage &picture, int orientation, HeifCoding coding) {
    HeifLibrary::use();
    const Context context(heif_context_alloc());
    heif_encoder *rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), compressionOf(coding), &rawEncoder)
            .code != heif_error_Ok)
        return {};
    const Encoder encoder(rawEncoder);
    heif_encoder_set_lossy_quality(encoder.get(), 90);
    const Image image = heifImageOf(picture);
    const Options options(heif_encoding_options_alloc());
    if (!image || !options)
        return {};
    // The number is cast straight into libheif's orientation enum, so it must be one of the EXIF
    // values 1 to 8.
    options->image_orientation = heif_orientation(orientation);
    if (heif_context_encode_image(context.get(), image.get(), encoder.get(), options.get(), nullptr)
            .code != heif_error_Ok)
        return {};
    QByteArray bytes;
    // Writer API version 1 with appendTo as the callback. The QByteArray goes in as the user
    // pointer and grows with each block libheif writes.
    heif_writer writer{1, &appendTo};
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok)
        return {};
    return bytes;
}

QImage quadrantPicture(QSize size, bool alpha) {
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    QPainter painter(&image);
    // Source mode writes the transparent colour as it is instead of blending it over the
    // uninitialised pixels, so that quadrant really ends with alpha 0.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, halfWidth, halfHeight, Quadrants::topLeft);
    // The right and bottom quadrants take the size minus the half, so an odd size leaves no gap:
    // width 5 gives 2 and 3 columns.
    painter.fillRect(halfWidth, 0, size.width() - halfWidth, halfHeight, Quadrants::topRight);
    painter.fillRect(0, halfHeight, halfWidth, size.height() - halfHeight, Quadrants::bottomLeft);
    painter.fillRect(halfWidth, halfHeight, size.width() - halfWidth, size.height() - halfHeight,
                     alpha ? QColor(Qt::transparent) : Quadrants::bottomRight);
    return image;
}

QColor quadrantColor(const QImage &image, int quadrant) {
    // Quadrants 0 and 2 are sampled at a quarter of the width and 1 and 3 at three quarters.
    // Quadrants below 2 are sampled at a quarter of the height. For 100×80, quadrant 3 is read at
    // (75, 60).
    const int x = (quadrant % 2 == 0 ? 1 : 3) * image.width() / 4;
    const int y = (quadrant < 2 ? 1 : 3) * image.height() / 4;
    return image.pixelColor(x, y);
}

bool roughlyEqual(const QColor &a, const QColor &b, int tolerance) {
    // Alpha counts like the colour channels, so a transparent quadrant never matches an opaque
    // colour.
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace qvn::test
