#include "main_window.h"

#include "host_trace.h"
#include "viewer_file_relay.h"

#include <QGuiApplication>

namespace qvn::host {

namespace {

// The window the app's entry showed: the first visible Quick window.
QQuickWindow *findAppWindow() {
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && quick->isVisible())
            return quick;
    }
    return nullptr;
}

} // namespace

MainWindow::MainWindow(ViewerFileRelay &relay, toolkit::Engine::Entry entry, QObject *parent)
    : QObject(parent), m_relay(relay), m_entry(std::move(entry)) {}

MainWindow::~MainWindow() = default;

void MainWindow::awake() {
    // The entry starts on a later turn of the event loop and installs its
    // handler for open requests before the relay's first push arrives there.
    m_engine = std::make_unique<toolkit::Engine>();
    connect(m_engine.get(), &toolkit::Engine::finished, this, &MainWindow::_adoptWindow);
    m_engine->run(m_entry);
    m_relay.attach(m_engine->hostMessenger());
}

void MainWindow::_adoptWindow() {
    m_window = findAppWindow();
    if (!m_window) {
        emit failed();
        return;
    }
    connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible)
            emit closed();
    });
    traceWindow(m_window);
    emit windowReady(m_window);
}

void MainWindow::raise() {
    if (!m_window)
        return;
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->raise();
    m_window->requestActivate();
}

} // namespace qvn::host
