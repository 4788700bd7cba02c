/*
 * Adapts a QIODevice to libheif's heif_reader table of callbacks. Each static callback gets its
 * reader back through the void* user data, counts positions from where the device stood at
 * construction (m_start), and answers 0 for success and 1 for failure. A seekable device is read
 * in place; a sequential one is first copied into m_bytes behind m_buffer, so the callbacks always
 * work on a seekable device. The constructor throws rather than make a reader over an unreadable,
 * past-the-end or oversized source.
 */
#include "viewer/imageformats/heif_device_reader.h"

#include "viewer/imageformats/heif_image_error.h"

namespace qvn {

// The leading 1 is the reader API version; the callbacks follow in the order of libheif's struct.
const heif_reader HeifDeviceReader::readerCallbacks = {
    1, &HeifDeviceReader::position, &HeifDeviceReader::read, &HeifDeviceReader::seek,
    &HeifDeviceReader::waitForSize};

HeifDeviceReader::HeifDeviceReader(QIODevice *device) {
    if (!device || !device->isReadable())
        throw HeifImageError(HeifImageError::Kind::unreadable,
                             QStringLiteral("The picture's device cannot be read."));
    // A sequential device cannot seek back, which libheif's seek callback needs.
    if (device->isSequential()) {
        bufferSequential(device);
        return;
    }
    m_device = device;
    m_start = device->pos();
    // Counted from the current position: a 1000-byte file opened at 200 gives a length of 800.
    m_length = device->size() - m_start;
    if (m_length < 0)
        throw HeifImageError(HeifImageError::Kind::unreadable,
                             QStringLiteral("The picture's device is past its end."));
    if (m_length > maxBytes)
        throw HeifImageError(HeifImageError::Kind::tooLarge,
                             QStringLiteral("The picture's file is over 256 MiB."));
}

void HeifDeviceReader::bufferSequential(QIODevice *device) {
    // Asks for one byte over the limit, so a file of exactly maxBytes passes and anything longer
    // shows up as over. m_start stays 0 for the buffer.
    m_bytes = device->read(maxBytes + 1);
    if (m_bytes.size() > maxBytes)
        throw HeifImageError(HeifImageError::Kind::tooLarge,
                             QStringLiteral("The picture's file is over 256 MiB."));
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    // m_device may point into this object, one reason it cannot be copied.
    m_device = &m_buffer;
    m_length = m_bytes.size();
}

int64_t HeifDeviceReader::position(void *self) {
    const auto *reader = static_cast<HeifDeviceReader *>(self);
    return reader->m_device->pos() - reader->m_start;
}

int HeifDeviceReader::read(void *data, size_t size, void *self) {
    auto *reader = static_cast<HeifDeviceReader *>(self);
    const qint64 at = position(self);
    // Written as `at > length - size` so that no sum can overflow: with length 100, reading 20 at
    // 90 fails because 90 > 80.
    if (size > size_t(reader->m_length) || at > reader->m_length - qint64(size))
        return 1;
    return reader->m_device->read(static_cast<char *>(data), qint64(size)) == qint64(size) ? 0 : 1;
}

int HeifDeviceReader::seek(int64_t position, void *self) {
    auto *reader = static_cast<HeifDeviceReader *>(self);
    // Seeking to exactly the end is allowed.
    if (position < 0 || position > reader->m_length)
        return 1;
    return reader->m_device->seek(reader->m_start + position) ? 0 : 1;
}

heif_reader_grow_status HeifDeviceReader::waitForSize(int64_t size, void *self) {
    // The file is complete: it never grows while it is read.
    return size <= static_cast<HeifDeviceReader *>(self)->m_length
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
}

} // namespace qvn
