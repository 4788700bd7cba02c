#pragma once

#include "imageformats/heif_device_reader.h"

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
    // The most pixels decoded, and the longest side libheif takes.
    static constexpr qint64 maxPixels = qint64(1) << 28;
    static constexpr int maxSide = 1 << 15;

    // Reads from the device's position on. Throws HeifImageError.
    explicit HeifPicture(QIODevice *device);

    QSize size() const { return m_size; }
    bool hasAlpha() const;
    // RGB with 8 bits a channel (RGBA when the picture has alpha). Throws
    // HeifImageError.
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
