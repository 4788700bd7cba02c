/*
 * Serves HEIF pictures to Qt through HeifPicture. canRead checks the content and tags the format;
 * picture() parses the file lazily and is shared by the Size option and read(), with a failure
 * remembered in m_unreadable so parsing is tried only once. read() decodes at most once per
 * handler, scaling to ScaledSize when one is set. Any HeifImageError from parsing or decoding is
 * logged under qvn.heif and turned into false or an empty value.
 */
#include "viewer/imageformats/heif_image_handler.h"

#include "viewer/imageformats/heif_file_type.h"
#include "viewer/imageformats/heif_image_error.h"
#include "viewer/imageformats/heif_picture.h"

#include <QImage>
#include <QLoggingCategory>
#include <QVariant>

namespace qvn {

namespace {

// Off below warnings: QT_LOGGING_RULES="qvn.heif.debug=true" shows why a
// picture was not read.
Q_LOGGING_CATEGORY(lcHeif, "qvn.heif", QtWarningMsg)

void report(const HeifImageError &error) {
    qCDebug(lcHeif) << "HEIF picture not read, kind" << int(error.kind()) << ":" << error.what();
}

} // namespace

HeifImageHandler::HeifImageHandler() = default;
HeifImageHandler::~HeifImageHandler() = default;

bool HeifImageHandler::canRead() const {
    // After a read, reports nothing more to read.
    if (m_done || !canRead(device()))
        return false;
    // Tags the format "heic" whichever HEIF brand matched.
    setFormat(QByteArrayLiteral("heic"));
    return true;
}

bool HeifImageHandler::canRead(QIODevice *device) {
    return HeifFileType::matches(device);
}

HeifPicture *HeifImageHandler::picture() const {
    // Returns the cached picture or the cached failure, so the device is read only once.
    if (m_picture || m_unreadable)
        return m_picture.get();
    try {
        m_picture = std::make_unique<HeifPicture>(device());
    } catch (const HeifImageError &error) {
        report(error);
        m_unreadable = true;
    }
    return m_picture.get();
}

QImage HeifImageHandler::decodedAtRequestedSize() const {
    const QImage decoded = m_picture->decode();
    // Nothing is scaled when ScaledSize is unset, empty or already met. Aspect is ignored: a
    // 4032x3024 picture asked for at 800x800 comes out 800x800.
    if (!m_scaledSize.isValid() || m_scaledSize.isEmpty() || m_scaledSize == decoded.size())
        return decoded;
    return decoded.scaled(m_scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool HeifImageHandler::read(QImage *image) {
    // One picture a file: the primary one.
    if (m_done || !picture())
        return false;
    // Set before decoding, so a failed decode is not tried again.
    m_done = true;
    try {
        QImage decoded = decodedAtRequestedSize();
        // A null image is reported as a failed read.
        if (decoded.isNull())
            return false;
        *image = std::move(decoded);
        return true;
    } catch (const HeifImageError &error) {
        report(error);
        return false;
    }
}

QVariant HeifImageHandler::option(ImageOption option) const {
    switch (option) {
    case Size:
        // The size comes from the boxes without decoding; an unreadable file gives an empty
        // QVariant.
        return picture() ? QVariant(m_picture->size()) : QVariant();
    case ScaledSize:
        return m_scaledSize;
    case ImageTransformation:
        // libheif has already turned and mirrored the picture.
        return int(TransformationNone);
    default:
        return {};
    }
}

void HeifImageHandler::setOption(ImageOption option, const QVariant &value) {
    // Any other option is ignored.
    if (option == ScaledSize)
        m_scaledSize = value.toSize();
}

bool HeifImageHandler::supportsOption(ImageOption option) const {
    return option == Size || option == ScaledSize || option == ImageTransformation;
}

} // namespace qvn
