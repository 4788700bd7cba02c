#pragma once

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>

namespace qvn {

class ViewerSession;

// Starts the user interface with the session as its root and returns the
// object that keeps the interface alive. The entry destroys that object
// before the session.
using InterfaceStarter = std::function<std::unique_ptr<QObject>(ViewerSession &session)>;

// The program's interface: a ViewerApp over the host file bridge, shown.
std::unique_ptr<QObject> startViewerApp(ViewerSession &session);

// The entry of the viewer library, run by the toolkit's engine (toolkit::Engine::run)
// once the host has started it. In order: builds the restorer and the one
// session, routes the host's open requests to the session, opens the oldest
// package the host holds for opening, and starts the interface. Returns once
// the interface has been started. The session and the interface belong to
// the current engine and go with it; at quit the session's verified media and
// temporary directories are removed.
QCoro::Task<> mainViewer(InterfaceStarter startInterface = startViewerApp);

} // namespace qvn
