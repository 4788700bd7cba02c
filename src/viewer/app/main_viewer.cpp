#include "viewer/app/main_viewer.h"

#include "toolkit/engine.h"
#include "verifier/channel/viewer_file_actions.h"
#include "verifier/channel/viewer_files.h"
#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/domain/export/proof_package_restorer.h"
#include "verifier/session/viewer_session.h"
#include "viewer/app/viewer_app.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtDebug>

#include <exception>

namespace qvn {

namespace {

// Holds what one run of the entry made. The interface goes before the session
// it refers to.
class ViewerRun : public QObject {
public:
    ViewerRun(std::unique_ptr<ViewerSession> session, QObject *parent)
        : QObject(parent), m_session(std::move(session)) {}
    ~ViewerRun() override {
        m_interface.reset();
        m_session.reset();
    }

    ViewerSession &session() { return *m_session; }
    void setInterface(std::unique_ptr<QObject> interface) { m_interface = std::move(interface); }

private:
    std::unique_ptr<ViewerSession> m_session;
    std::unique_ptr<QObject> m_interface;
};

ViewerRun *createRun() {
    auto restorer = std::make_shared<const ProofPackageRestorer>(
        std::make_shared<DefaultArchiveEncryptionHandler>());
    QObject *owner = toolkit::Engine::current();
    if (!owner)
        owner = QCoreApplication::instance();
    auto *run = new ViewerRun(buildViewerSession(std::move(restorer)), owner);
    if (QCoreApplication *application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, &run->session(),
                         &ViewerSession::cleanUpAtQuit);
    return run;
}

ViewerFileBridge::OpenCallback openWith(ViewerSession &session) {
    return [&session](QStringList paths) { return session.openFirstPackage(std::move(paths)); };
}

// Opens the first package among the files the host holds for opening. A format
// failure ends in the session's error; any other failure is reported here, so
// that the interface still starts.
QCoro::Task<> openPendingPackage(QPointer<ViewerSession> session) {
    try {
        const QStringList paths = co_await ViewerFileBridge::pendingOpenPaths();
        if (session && !paths.isEmpty())
            co_await session->openFirstPackage(paths);
    } catch (const std::exception &e) {
        qWarning("Could not open the package the desktop asked for: %s", e.what());
    }
}

} // namespace

std::unique_ptr<QObject> startViewerApp(ViewerSession &session) {
    auto app = std::make_unique<ViewerApp>(session, ViewerFileActions::hostBridge());
    if (!app->start())
        qWarning("The viewer's window could not be loaded.");
    return app;
}

QCoro::Task<> mainViewer(InterfaceStarter startInterface) {
    // The toolkit's bindings are ready once the engine runs this entry: the
    // channel can be used from here on.
    QPointer<ViewerRun> run = createRun();
    ViewerFileBridge::listenForOpens(openWith(run->session()));
    co_await openPendingPackage(&run->session());
    if (!run)
        co_return; // the engine went away meanwhile
    run->setInterface(startInterface(run->session()));
}

} // namespace qvn
