#include "host_trace.h"

#include "verifier/checks/proof_verdict.h"
#include "viewer/models/viewer_controller.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtGlobal>

#include <cstdio>
#include <memory>
#include <utility>

namespace qvn::host {

namespace {

void traceLine(const char *kind, const QString &value) {
    std::fprintf(stderr, "%s %s\n", kind, value.toLocal8Bit().constData());
    std::fflush(stderr);
}

void traceScreenOf(QQuickWindow *window) {
    // The window shows the verdict of the controller in its "controller" property.
    auto *controller =
        qobject_cast<ViewerController *>(window->property("controller").value<QObject *>());
    if (!controller)
        return;
    auto last = std::make_shared<QString>();
    auto report = [controller, last] {
        const QString screen = screenName(controller->verdict());
        if (screen != *last)
            traceLine("screen", *last = screen);
    };
    QObject::connect(controller, &ViewerController::verdictChanged, controller, report);
    report();
    QObject::connect(controller, &ViewerController::busyChanged, controller, [controller] {
        traceLine("busy", controller->busy() ? QStringLiteral("true") : QStringLiteral("false"));
    });
}

} // namespace

bool traceEnabled() {
    static const bool enabled = !qEnvironmentVariableIsEmpty("QVN_VIEWER_TRACE");
    return enabled;
}

void traceOpen(const QString &path) {
    if (traceEnabled())
        traceLine("open", path);
}

void traceWindow(QQuickWindow *window) {
    if (!traceEnabled() || !window)
        return;
    // Named once it has shown its first frame: a window that is mapped but
    // not yet drawn may lose a focus request sent to it.
    // (The signal comes from the render thread; this runs on the window's.)
    auto named = std::make_shared<bool>(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, named] {
        if (!std::exchange(*named, true))
            traceLine("window", QString::number(window->winId()));
    });
    traceScreenOf(window);
    QObject::connect(window, &QQuickWindow::activeFocusItemChanged, window, [window] {
        if (QQuickItem *item = window->activeFocusItem())
            traceLine("focus", item->objectName());
    });
}

} // namespace qvn::host
