#pragma once

#include "support/fake_file_host.h"
#include "toolkit/engine.h"
#include "toolkit/method_value.h"

#include <QList>
#include <QQmlError>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class QQuickItem;
class QQuickWindow;

namespace qvn {
class ViewerApp;
class ViewerController;
class ViewerSession;
} // namespace qvn

namespace qvn::test {

// The whole viewer for view tests: the real session over the real restorer, the
// app with its QML views in a window, and a fake host on the files channel.
// Needs a QGuiApplication. Views render with the software renderer unless
// QVN_TEST_RHI is set.
class ViewerHarness {
public:
    explicit ViewerHarness(QSize windowSize = QSize(1280, 860));
    ~ViewerHarness();
    ViewerHarness(const ViewerHarness &) = delete;
    ViewerHarness &operator=(const ViewerHarness &) = delete;

    toolkit::Engine engine;
    FakeFileHost host;
    QTemporaryDir dir;
    std::unique_ptr<ViewerSession> session;
    std::unique_ptr<ViewerApp> app;
    QList<QQmlError> qmlWarnings;

    // Starts the app (its state asks the host for a queued path) and shows the window.
    bool start();
    QQuickWindow *window() const;
    ViewerController *controller() const;

    // Items of the window by objectName, in visual-tree order; visible ones only
    // unless `includeHidden`.
    QList<QQuickItem *> items(const QString &objectName, bool includeHidden = false) const;
    // The first visible item of that name, or null.
    QQuickItem *item(const QString &objectName) const;
    // Its "text" property, or a null string when there is no such item.
    QString text(const QString &objectName) const;
    // Any object of the window by objectName, panels over the page included.
    QObject *object(const QString &objectName) const;
    // Types `password` into the password field (replacing what it held), and
    // what the field holds now (empty without a field).
    void typePassword(const QString &password);
    QString password() const;
    // Clicks the centre of a visible item with the mouse.
    bool click(const QString &objectName);
    // Presses a button with the keyboard, in an active window: wherever it is
    // (below a panel's fold, in a row that moves its buttons as one shows or
    // hides), where a click at the place read now may miss.
    bool press(const QString &objectName);

    QString writeFile(const QString &name, const QByteArray &bytes);
    // The host's answer to the next package chooser: a path, or none.
    void answerPick(std::optional<QString> path);
    void answerSave(std::optional<QString> path);
    // The host's answer to the next chooser of any file.
    void answerPickFile(std::optional<QString> path);
    // Chooses `path` with the toolbar's button and waits until the open is over.
    bool choose(const QString &path);
    // Types `password` into the password field and unlocks with it; waits for the end.
    bool unlockWith(const QString &password);
    // Runs the event loop until the session is not busy (and was, if `sawBusy`).
    bool waitIdle(int timeoutMs = 20000);

private:
    QSize m_size;
};

} // namespace qvn::test
