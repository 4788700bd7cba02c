// quorvane-viewer: the desktop program around the viewer. It owns the window,
// the desktop's open requests and the file dialogs; all viewer logic and the
// screen run in the viewer library, started through the toolkit's engine.
#include "app_delegate.h"
#include "graphics_warm_up.h"
#include "main_window.h"
#include "single_instance.h"
#include "viewer_file_relay.h"

#include "verifier/base/interrupt_guard.h"
#include "verifier/base/process_protection.h"
#include "verifier/base/run_leftovers.h"
#include "verifier/domain/export/private_folder.h"
#include "viewer/app/main_viewer.h"

#include <QApplication>
#include <QIcon>
#include <QQuickStyle>

#include <cstdlib>

using namespace qvn::host;

namespace {

QStringList absolutePaths(const QStringList &arguments) {
    QStringList paths;
    for (const QString &argument : arguments)
        paths.append(AppDelegate::absolutePathOf(argument));
    return paths;
}

void describeApplication() {
    // Settings live in ~/.config/quorvane/quorvane-viewer.conf.
    QApplication::setOrganizationName(QStringLiteral("quorvane"));
    QApplication::setApplicationName(QStringLiteral("quorvane-viewer"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(MainWindow::title));
    QApplication::setDesktopFileName(QStringLiteral("quorvane-viewer"));
    QApplication::setWindowIcon(
        QIcon(QStringLiteral(":/qvn/images/quorvanefile/viewer_shield.png")));
    QApplication::setQuitOnLastWindowClosed(AppDelegate::shouldTerminateAfterLastWindowClosed());
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

} // namespace

int main(int argc, char *argv[]) {
    // No core dumps; a closed standard error or the file size limit makes a
    // write fail instead of ending the program with the media on disk.
    qvn::protectProcess();
    QApplication app(argc, argv);
    describeApplication();
    const QStringList files = absolutePaths(QApplication::arguments().mid(1));

    SingleInstance instance(SingleInstance::socketDirectory());
    if (instance.start(files) == SingleInstance::Role::forwarded)
        return EXIT_SUCCESS;
    // While the window is built on this thread, another loads the OpenGL driver.
    const GraphicsWarmUp graphics;

    // Folders that earlier runs, killed or crashed, left behind.
    qvn::PrivateFolder::removeStale();

    // A logout, a closed terminal or Ctrl+C ends the program at once, as
    // closing the window does: the private folders of this run are removed and
    // the decrypted media, which has no name, goes with the process. Nothing
    // waits for a read or a picture decode blocked on a worker thread.
    qvn::InterruptGuard::leaveAtOnce();
    qvn::InterruptGuard interrupts;

    ViewerFileRelay &relay = ViewerFileRelay::shared();
    AppDelegate delegate(relay);
    app.installEventFilter(&delegate);
    delegate.openPaths(files); // queued until the relay is attached

    MainWindow window(relay, [] { return qvn::mainViewer(); });
    QObject::connect(&window, &MainWindow::failed, &app, [] { QApplication::exit(EXIT_FAILURE); });
    if (AppDelegate::shouldTerminateAfterLastWindowClosed())
        QObject::connect(&window, &MainWindow::closed, &app, &QApplication::quit);
    QObject::connect(&instance, &SingleInstance::pathsReceived, &window,
                     [&delegate, &window](const QStringList &paths) {
                         delegate.openPaths(paths);
                         window.raise();
                     });
    window.awake();
    const int status = QApplication::exec(); // the session cleaned up at aboutToQuit
    qvn::leaveNow(status);
}
