#include "host_trace.h"

#include "verifier/checks/proof_verdict.h"
#include "viewer/models/viewer_controller.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

namespace qvn::host {

namespace {

void traceLine(const char *kind, const QString &value, qint64 at) {
    const QByteArray text = value.toLocal8Bit();
    if (traceClock())
        std::fprintf(stderr, "%lld %s %s\n", static_cast<long long>(at), kind, text.constData());
    else
        std::fprintf(stderr, "%s %s\n", kind, text.constData());
    std::fflush(stderr);
}

void traceLine(const char *kind, const QString &value) {
    traceLine(kind, value, traceNow());
}

// The window's frames as the trace sees them. The render thread (the window's
// own with the basic render loop) notes when a frame is synchronised and
// swapped; the window's thread writes the lines. A frame reports a screen
// drawn only when it was synchronised after the screen changed, so that a
// frame already on its way with the old screen does not count.
struct Frames {
    std::atomic<qint64> firstSwap{0};
    std::atomic<bool> changed{false}; // a screen changed since the last synchronisation
    std::atomic<bool> carries{false}; // the frame being made shows the changed screen
    std::atomic<qint64> drawnAt{0};   // when that frame was swapped; 0 until then
    // The window's thread only.
    bool named = false;
    QString pending; // the screen waiting for its first frame
};

void watchFrames(QQuickWindow *window, const std::shared_ptr<Frames> &frames) {
    // On the thread that renders, before the window's thread hears of it.
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [frames] {
            if (frames->changed.exchange(false))
                frames->carries = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [frames] {
            const qint64 now = traceNow();
            qint64 none = 0;
            frames->firstSwap.compare_exchange_strong(none, now);
            if (frames->carries.exchange(false))
                frames->drawnAt = now;
        },
        Qt::DirectConnection);
    // Named once it has shown its first frame: a window that is mapped but
    // not yet drawn may lose a focus request sent to it.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, frames] {
        if (!std::exchange(frames->named, true))
            traceLine("window", QString::number(window->winId()), frames->firstSwap);
        if (const qint64 at = frames->drawnAt.exchange(0); at && !frames->pending.isEmpty())
            traceLine("drawn", std::exchange(frames->pending, QString()), at);
    });
}

void traceScreenOf(QQuickWindow *window, const std::shared_ptr<Frames> &frames) {
    // The window shows the verdict of the controller in its "controller" property.
    auto *controller =
        qobject_cast<ViewerController *>(window->property("controller").value<QObject *>());
    if (!controller)
        return;
    auto last = std::make_shared<QString>();
    auto report = [controller, last, frames, window] {
        const QString screen = screenName(controller->verdict());
        if (screen == *last)
            return;
        traceLine("screen", *last = screen);
        frames->pending = screen;
        frames->changed = true;
        window->update(); // a frame even if nothing on the screen moved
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

bool traceClock() {
    static const bool clock = qEnvironmentVariable("QVN_VIEWER_TRACE") == QLatin1String("clock");
    return clock;
}

qint64 traceNow() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void traceOpen(const QString &path) {
    if (traceEnabled())
        traceLine("open", path);
}

void traceWindow(QQuickWindow *window) {
    if (!traceEnabled() || !window)
        return;
    const auto frames = std::make_shared<Frames>();
    watchFrames(window, frames);
    traceScreenOf(window, frames);
    QObject::connect(window, &QQuickWindow::activeFocusItemChanged, window, [window] {
        if (QQuickItem *item = window->activeFocusItem())
            traceLine("focus", item->objectName());
    });
}

} // namespace qvn::host
