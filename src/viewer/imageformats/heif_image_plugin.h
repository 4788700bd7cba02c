#pragma once

#include <QImageIOPlugin>

namespace qvn {

// The HEIF image format for Qt, built into libqvn_viewer as a static plugin
// (formats "heic" and "heif"; any HEIF file is found by its content). Its
// import is in heif_image_plugin.cpp, so that every program and test that
// loads libqvn_viewer reads HEIF pictures.
class HeifImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "heif_image_plugin.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device,
                            const QByteArray &format = QByteArray()) const override;
};

} // namespace qvn
