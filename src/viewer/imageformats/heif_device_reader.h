#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QtGlobal>

#include <libheif/heif.h>

#include <memory>

class QIODevice;

namespace qvn {

// Lets libheif read a file from a QIODevice, from the device's position at
// construction on, through libheif's reader callbacks: only the boxes and the
// coded data libheif asks for are read. A device that cannot seek is read
// into memory first. Either way a file longer than maxBytes is refused.
// The device must outlive the reader, and the reader the libheif context
// that reads through it.
class HeifDeviceReader {
public:
    static constexpr qint64 maxBytes = 256LL * 1024 * 1024;

    // Throws HeifImageError (tooLarge, unreadable).
    explicit HeifDeviceReader(QIODevice *device);
    HeifDeviceReader(const HeifDeviceReader &) = delete;
    HeifDeviceReader &operator=(const HeifDeviceReader &) = delete;

    const heif_reader *callbacks() const { return &readerCallbacks; }
    void *userData() { return this; }
    qint64 length() const { return m_length; }

private:
    static const heif_reader readerCallbacks;
    static int64_t position(void *self);
    static int read(void *data, size_t size, void *self);
    static int seek(int64_t position, void *self);
    static heif_reader_grow_status waitForSize(int64_t size, void *self);

    void bufferSequential(QIODevice *device);

    QByteArray m_bytes;
    QBuffer m_buffer;
    QIODevice *m_device = nullptr;
    qint64 m_start = 0;
    qint64 m_length = 0;
};

} // namespace qvn
