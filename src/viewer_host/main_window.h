#pragma once

#include "toolkit/engine.h"
#include "viewer/app/app_identity.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>

#include <memory>

namespace qvn::host {

class ViewerFileRelay;

// The program's one window. `awake` makes the engine that runs the app's entry
// and attaches the file relay to it; the app shows its window when its entry
// has started the interface (sized and placed by the app), and from then on
// this object reports when it is closed (which ends the program). The app
// titles its window; `title` is the program's display name.
class MainWindow : public QObject {
    Q_OBJECT
public:
    static constexpr const char *title = appName;

    MainWindow(ViewerFileRelay &relay, toolkit::Engine::Entry entry, QObject *parent = nullptr);
    ~MainWindow() override;

    void awake();

    toolkit::Engine *engine() const { return m_engine.get(); }
    // The app's window once its entry has shown it.
    QQuickWindow *window() const { return m_window; }
    // Brings the window to the front, e.g. when a later launch forwarded files.
    void raise();

signals:
    void windowReady(QQuickWindow *window);
    // The user closed the window.
    void closed();
    // The entry ended without showing a window.
    void failed();

private:
    void _adoptWindow();

    ViewerFileRelay &m_relay;
    toolkit::Engine::Entry m_entry;
    std::unique_ptr<toolkit::Engine> m_engine;
    QPointer<QQuickWindow> m_window;
};

} // namespace qvn::host
