// quorvane-viewer: the desktop program around the viewer. It owns the window,
// the desktop's open requests and the file dialogs; all viewer logic and the
// screen run in the viewer library, started through the toolkit's engine.
#include "app_delegate.h"
#include "graphics_warm_up.h"
#include "main_window.h"
#include "single_instance.h"
#include "viewer_file_relay.h"

#include "verifier/base/interrupt_guard.h"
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
    QApplication app(argc, argv);
    describeApplication();
    const QStringList files = absolutePaths(QApplication::arguments().mid(1));

    SingleInstance instance(SingleInstance::socketDirectory());
    if (instance.start(files) == SingleInstance::Role::forwarded)
        return EXIT_SUCCESS;
    // While the window is built on this thread, another loads the OpenGL driver.
    const GraphicsWarmUp graphics;

    // A logout, a closed terminal or Ctrl+C quits as closing the window does,
    // so the decrypted media and the private folders of this run are removed.
    qvn::InterruptGuard interrupts;
    QObject::connect(&interrupts, &qvn::InterruptGuard::interruptRequested, &app,
                     [&interrupts] { QApplication::exit(interrupts.exitStatus()); });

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
    return QApplication::exec();
}
