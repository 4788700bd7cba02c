#include "viewer/imageformats/heif_image_plugin.h"

#include "viewer/imageformats/heif_image_handler.h"

#include <QtPlugin>

namespace qvn {

namespace {

bool isHeifFormat(const QByteArray &format) {
    const QByteArray lower = format.toLower();
    return lower == "heic" || lower == "heif";
}

} // namespace

QImageIOPlugin::Capabilities HeifImagePlugin::capabilities(QIODevice *device,
                                                           const QByteArray &format) const {
    if (isHeifFormat(format))
        return CanRead;
    if (!format.isEmpty())
        return {};
    return HeifImageHandler::canRead(device) ? Capabilities(CanRead) : Capabilities();
}

QImageIOHandler *HeifImagePlugin::create(QIODevice *device, const QByteArray &format) const {
    auto *handler = new HeifImageHandler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArrayLiteral("heic") : format);
    return handler;
}

} // namespace qvn

#include "moc_heif_image_plugin.cpp"

// Registers the plugin when libqvn_viewer loads: QImageReader, and so Qt
// Quick's Image, find it among the image formats from then on. The class is
// named without its namespace, as moc names the plugin's entry point.
Q_IMPORT_PLUGIN(HeifImagePlugin)
