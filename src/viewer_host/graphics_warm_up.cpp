#include "graphics_warm_up.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace qvn::host {

namespace {

// Whether Qt Quick's first window will render with OpenGL: the program or
// the environment may ask for another graphics API (QSG_RHI_BACKEND, which
// graphicsApi() reads) or for the software renderer (QT_QUICK_BACKEND).
bool quickUsesOpenGL() {
    if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
        return false;
    QString backend = QQuickWindow::sceneGraphBackend();
    if (backend.isEmpty())
        backend = qEnvironmentVariable("QT_QUICK_BACKEND", qEnvironmentVariable("QMLSCENE_DEVICE"));
    return backend != QLatin1String("software");
}

} // namespace

GraphicsWarmUp::GraphicsWarmUp() {
    if (!quickUsesOpenGL())
        return;
    m_thread = std::thread([this] {
        // Made and let go on this thread; only the loaded driver stays.
        QOpenGLContext context;
        m_made = context.create();
    });
}

GraphicsWarmUp::~GraphicsWarmUp() {
    wait();
}

bool GraphicsWarmUp::wait() {
    if (m_thread.joinable())
        m_thread.join();
    return m_made;
}

} // namespace qvn::host
