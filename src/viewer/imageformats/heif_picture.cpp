/*
 * Opens a HEIF file through HeifDeviceReader and a libheif context, takes the primary image handle
 * and decodes it into a QImage without copying the pixels. Construction initialises libheif, caps
 * the picture's side and the decoding threads, parses the file's boxes and checks the primary
 * picture's size before any decoding. decode() later asks libheif for interleaved 8-bit RGBA and
 * wraps the result. Every libheif error goes through check(), which maps it to a HeifImageError
 * kind and throws. libheif's image and options are freed by their deleters, and the context and
 * handle live in smart pointers, so a throw at any step releases what was made.
 */
#include "viewer/imageformats/heif_picture.h"

#include "viewer/imageformats/heif_image_error.h"
#include "viewer/imageformats/heif_library.h"

#include <QThread>

namespace qvn {

namespace {

// The security-limit subcode is checked first, so it counts as tooLarge whatever the main code.
HeifImageError::Kind kindOf(const heif_error &error) {
    if (error.subcode == heif_suberror_Security_limit_exceeded)
        return HeifImageError::Kind::tooLarge;
    switch (error.code) {
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature:
    case heif_error_Decoder_plugin_error:
    case heif_error_Plugin_loading_error:
        return HeifImageError::Kind::unsupported;
    case heif_error_Memory_allocation_error:
        return HeifImageError::Kind::tooLarge;
    default:
        return HeifImageError::Kind::damaged;
    }
}

// Only heif_error_Ok passes; libheif's message is taken as UTF-8.
void check(const heif_error &error) {
    if (error.code != heif_error_Ok)
        throw HeifImageError(kindOf(error), QString::fromUtf8(error.message));
}

struct ImageRelease {
    void operator()(heif_image *image) const { heif_image_release(image); }
};
using OwnedImage = std::unique_ptr<heif_image, ImageRelease>;

struct OptionsFree {
    void operator()(heif_decoding_options *options) const { heif_decoding_options_free(options); }
};

// The QImage cleanup function: it gets the heif_image as its cleanup info and frees it when the
// last copy of the QImage goes.
void releaseImage(void *image) {
    heif_image_release(static_cast<heif_image *>(image));
}

// A QImage over the decoded pixels, without a copy: the QImage releases them.
// Four bytes a pixel also without alpha (RGBX): Qt scales and uploads that
// as it is, where three bytes a pixel are first converted, picture-sized.
QImage wrapped(OwnedImage decoded, bool alpha) {
    const heif_image *image = decoded.get();
    int stride = 0;
    const uint8_t *pixels = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif_image_get_height(image, heif_channel_interleaved);
    const int bits = heif_image_get_bits_per_pixel(image, heif_channel_interleaved);
    // 32 bits a pixel means four 8-bit bytes; anything else, such as three bytes a pixel, is
    // refused.
    if (!pixels || width <= 0 || height <= 0 || bits != 32)
        throw HeifImageError(HeifImageError::Kind::damaged,
                             QStringLiteral("The decoded picture is not 8-bit RGBA."));
    // Opaque pictures become RGBX, and pictures with alpha premultiplied or straight RGBA, as
    // libheif marks them.
    const QImage::Format format = !alpha ? QImage::Format_RGBX8888
                                  : heif_image_is_premultiplied_alpha(decoded.get())
                                      ? QImage::Format_RGBA8888_Premultiplied
                                      : QImage::Format_RGBA8888;
    // Takes the pixels and stride as they are, with no copy.
    QImage wrapper(pixels, width, height, stride, format, &releaseImage, decoded.get());
    if (wrapper.isNull())
        throw HeifImageError(HeifImageError::Kind::damaged,
                             QStringLiteral("The decoded picture's rows do not fit its width."));
    // Ownership passes only once the wrapper is valid; on the throw above, OwnedImage still frees
    // the image.
    decoded.release(); // now the wrapper's
    return wrapper;
}

} // namespace

// The reader is made first and may throw before libheif is touched.
HeifPicture::HeifPicture(QIODevice *device) : m_reader(device) {
    // Called before any other libheif call, as libheif requires.
    HeifLibrary::use();
    m_context.reset(heif_context_alloc());
    if (!m_context)
        throw HeifImageError(HeifImageError::Kind::tooLarge,
                             QStringLiteral("libheif could not allocate a context."));
    // libheif refuses a picture with a side over maxSide while parsing, with a security-limit
    // error that kindOf maps to tooLarge.
    heif_context_set_maximum_image_size_limit(m_context.get(), maxSide);
    setDecodingThreads(defaultDecodingThreads());
    // Parses the boxes through the reader's callbacks; no reading options are passed.
    check(heif_context_read_from_reader(m_context.get(), m_reader.callbacks(), m_reader.userData(),
                                        nullptr));
    readPrimary();
}

void HeifPicture::readPrimary() {
    heif_image_handle *primary = nullptr;
    check(heif_context_get_primary_image_handle(m_context.get(), &primary));
    // Owned before the size checks, so a throw below still frees the handle.
    m_primary.reset(primary);
    m_size = QSize(heif_image_handle_get_width(primary), heif_image_handle_get_height(primary));
    if (m_size.isEmpty())
        throw HeifImageError(HeifImageError::Kind::damaged,
                             QStringLiteral("The picture has no size."));
    // libheif's side limit keeps to this bound already; checked here as well,
    // so that the bound does not rest on how libheif counts.
    if (qint64(m_size.width()) * m_size.height() > maxPixels)
        throw HeifImageError(HeifImageError::Kind::tooLarge,
                             QStringLiteral("The picture has over 2^26 pixels."));
}

int HeifPicture::defaultDecodingThreads() {
    // At least two threads, even where idealThreadCount reports one.
    return qMax(2, QThread::idealThreadCount());
}

void HeifPicture::setDecodingThreads(int threads) {
    // A negative count is passed as 0.
    heif_context_set_max_decoding_threads(m_context.get(), qMax(0, threads));
}

bool HeifPicture::hasAlpha() const {
    return heif_image_handle_has_alpha_channel(m_primary.get()) != 0;
}

QImage HeifPicture::decode() const {
    // Read from the handle, it decides between RGBX and RGBA in wrapped().
    const bool alpha = hasAlpha();
    const std::unique_ptr<heif_decoding_options, OptionsFree> options(
        heif_decoding_options_alloc());
    // When the options cannot be allocated, null is passed and libheif's defaults apply.
    if (options)
        options->convert_hdr_to_8bit = 1; // 10-bit pictures come as 8-bit RGBA
    heif_image *decoded = nullptr;
    // Opaque pictures come with their alpha bytes set to 255.
    const heif_error error = heif_decode_image(m_primary.get(), &decoded, heif_colorspace_RGB,
                                               heif_chroma_interleaved_RGBA, options.get());
    // Owned before check(), so a decoded image is freed even when an error is thrown.
    OwnedImage owned(decoded);
    check(error);
    QImage image = wrapped(std::move(owned), alpha);
    // A decoded size that differs from the boxes' size is treated as damaged, so Size and the
    // image never disagree.
    if (image.size() != m_size)
        throw HeifImageError(HeifImageError::Kind::damaged,
                             QStringLiteral("The decoded picture is not the size its boxes say."));
    return image;
}

} // namespace qvn
