#pragma once

#include <QImageIOHandler>
#include <QSize>

#include <memory>

namespace qvn {

class HeifPicture;

// Reads the primary picture of a HEIF file (HEIC from phones; AVIF where
// libheif decodes AV1) for QImageReader and Qt Quick's Image. The picture
// comes upright, turned and mirrored as the file says, so the handler reports
// no further transformation. Size is the upright size, read from the file's
// boxes without decoding; ScaledSize scales the decoded picture.
class HeifImageHandler : public QImageIOHandler {
public:
    HeifImageHandler();
    ~HeifImageHandler() override;

    bool canRead() const override;
    bool read(QImage *image) override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;
    bool supportsOption(ImageOption option) const override;

    static bool canRead(QIODevice *device);

private:
    // The file's boxes, read on first need; null when they cannot be read.
    HeifPicture *picture() const;
    QImage decodedAtRequestedSize() const;

    mutable std::unique_ptr<HeifPicture> m_picture;
    mutable bool m_unreadable = false;
    bool m_done = false;
    QSize m_scaledSize;
};

} // namespace qvn
