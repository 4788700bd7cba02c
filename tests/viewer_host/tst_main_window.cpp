/*
 * Checks that awake runs the app entry and attaches the file relay, so paths queued before the app
 * started reach the app's channel handler. It also checks that MainWindow adopts the QQuickWindow
 * the app shows and emits closed when that window closes, and that an app showing no window makes
 * it emit failed.
 */
#include "main_window.h"
#include "viewer_file_relay.h"

#include "toolkit/method_channel.h"
#include "viewer_host/fake_dialogs.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

using namespace qvn;
using namespace qvn::host;
using namespace qvn::test;
using toolkit::MethodCall;
using toolkit::MethodCallResult;

namespace {

// An app entry that listens for opens, as the viewer's does, and shows `window`.
struct FakeApp {
    QStringList opened;
    QQuickWindow *window = nullptr;

    // The coroutine registers the handler on the relay's channel before it shows any window, so a
    // push sent once the app runs finds a listener. With a null window the entry just ends.
    toolkit::Engine::Entry entry() {
        return [this]() -> QCoro::Task<> {
            toolkit::MethodChannel(QString::fromLatin1(ViewerFileRelay::channelName))
                .setMethodCallHandler([this](const MethodCall &call, MethodCallResult result) {
                    // A call whose argument is not a string list adds nothing, because value_or
                    // falls back to an empty list.
                    opened << call.argument.list().value_or(QStringList());
                    result.success();
                });
            if (window) {
                window->resize(400, 300);
                window->show();
            }
            co_return;
        };
    }
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void awakeRunsTheAppAndTakesItsWindowOver() {
        ViewerFileRelay relay(std::make_unique<FakeDialogs>());
        relay.open({QStringLiteral("/p/before.qvnproof")}); // a file argument of the program
        QQuickWindow appWindow;
        FakeApp app;
        app.window = &appWindow;
        MainWindow window(relay, app.entry());
        QSignalSpy ready(&window, &MainWindow::windowReady);
        QSignalSpy closed(&window, &MainWindow::closed);

        window.awake();
        QVERIFY(relay.isAttached());
        QVERIFY(relay.pending().isEmpty());
        // QTRY lets the event loop run until the app's coroutine has shown its window and
        // MainWindow has taken it over.
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(window.window(), &appWindow);
        QCOMPARE(appWindow.title(), QString()); // the app's to set, after its package
        // The app listened before the queued path reached it.
        QTRY_COMPARE(app.opened, QStringList{"/p/before.qvnproof"});

        relay.open({QStringLiteral("/p/later.qvnproof")});
        QTRY_COMPARE(app.opened, (QStringList{"/p/before.qvnproof", "/p/later.qvnproof"}));

        QCOMPARE(closed.size(), 0);
        appWindow.close();
        QCOMPARE(closed.size(), 1);
    }

    void anAppThatShowsNoWindowFails() {
        ViewerFileRelay relay(std::make_unique<FakeDialogs>());
        FakeApp app;
        MainWindow window(relay, app.entry());
        QSignalSpy failed(&window, &MainWindow::failed);
        window.awake();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(window.window(), nullptr);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
