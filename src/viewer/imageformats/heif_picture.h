#pragma once

#include "viewer/imageformats/heif_device_reader.h"

#include <QImage>
#include <QSize>

#include <libheif/heif.h>

#include <memory>

class QIODevice;

namespace qvn {

// The primary picture of a HEIF file read through libheif. Construction reads
// the file's boxes only (what the picture is, how large, how it is turned);
// decode() decodes the coded data. The size and the decoded image are upright:
// libheif applies the file's rotation, mirroring and cropping itself.
class HeifPicture {
public:
    // The most pixels a picture may have, checked on its size before decoding:
    // 256 MiB as RGBA, Qt's own default limit for one image. A 48-megapixel
    // phone photo (8064 x 6048) fits.
    static constexpr qint64 maxPixels = qint64(1) << 26;
    // libheif's limit on a side: it refuses a picture whose boxes give a
    // longer side, and a grid picture (tiles put together to a size of its
    // own) with a side this long or longer, so that nothing it decodes has
    // over maxPixels (8192 x 8192 = 2^26).
    static constexpr int maxSide = 1 << 13;

    // Reads from the device's position on. Throws HeifImageError.
    explicit HeifPicture(QIODevice *device);

    // How many threads libheif decodes the tiles of a grid picture on (a
    // phone writes its photos as grids of 512 x 512 tiles): one for each
    // processor, at least two. 0 decodes them one after the other on the
    // calling thread. decode() uses defaultDecodingThreads() unless set.
    static int defaultDecodingThreads();
    void setDecodingThreads(int threads);

    QSize size() const { return m_size; }
    bool hasAlpha() const;
    // 8 bits a channel, of size(): RGBA when the picture has alpha, else RGBX
    // (four bytes a pixel, the fourth 255).
    // Throws HeifImageError, also when the decoded picture is not the size
    // the boxes say.
    QImage decode() const;

private:
    struct ContextFree {
        void operator()(heif_context *context) const { heif_context_free(context); }
    };
    struct HandleRelease {
        void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
    };

    void readPrimary();

    // The reader outlives the context that reads through it.
    HeifDeviceReader m_reader;
    std::unique_ptr<heif_context, ContextFree> m_context;
    std::unique_ptr<heif_image_handle, HandleRelease> m_primary;
    QSize m_size;
};

} // namespace qvn
