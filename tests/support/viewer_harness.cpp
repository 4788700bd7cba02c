/*
 * Drives the real viewer in tests. The constructor builds the session over the real package
 * restorer and the app on top of it, and start() shows the window. The helpers then find QML items
 * by objectName, type, click and press, and wait on the session. Answers to the host's choosers
 * are queued in the fake host by method name before the action that asks for them. On teardown the
 * app goes first, then the session cleans up as at quit.
 */
#include "support/viewer_harness.h"

#include "verifier/crypto/archive_encryption_handler.h"
#include "verifier/domain/export/proof_package_restorer.h"
#include "verifier/session/viewer_session.h"
#include "viewer/app/viewer_app.h"
#include "viewer/models/unlock_model.h"
#include "viewer/models/viewer_controller.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtTest>

namespace qvn::test {

namespace {

// The walk is depth-first, parent before children. When hidden items are excluded, an invisible
// item cuts off its whole subtree.
void collect(QQuickItem *item, const QString &name, bool includeHidden, QList<QQuickItem *> &out) {
    if (!item || (!includeHidden && !item->isVisible()))
        return;
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, name, includeHidden, out);
}

} // namespace

// host is built from engine, so engine must stay declared before host. The graphics API is set
// before the app creates any window.
ViewerHarness::ViewerHarness(QSize windowSize) : host(engine.hostMessenger()), m_size(windowSize) {
    if (qEnvironmentVariableIsEmpty("QVN_TEST_RHI"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    auto restorer =
        std::make_shared<ProofPackageRestorer>(std::make_shared<DefaultArchiveEncryptionHandler>());
    session = buildViewerSession(std::move(restorer));
    app = std::make_unique<ViewerApp>(*session, ViewerFileActions::hostBridge());
}

ViewerHarness::~ViewerHarness() {
    // The app is reset before the session it was built on, and the zero wait then runs events
    // queued by the cleanup.
    app.reset();
    if (session) {
        // As the program does when it quits: no decrypted media stays behind.
        session->cleanUpAtQuit();
        QTest::qWait(0);
    }
}

bool ViewerHarness::start() {
    QQuickWindow *w = app->start(false);
    if (!w)
        return false;
    // Only warnings emitted after this connection reach qmlWarnings.
    QObject::connect(app->engine(), &QQmlEngine::warnings, app->engine(),
                     [this](const QList<QQmlError> &warnings) { qmlWarnings += warnings; });
    w->resize(m_size);
    w->show();
    w->requestActivate();
    return QTest::qWaitForWindowExposed(w);
}

QQuickWindow *ViewerHarness::window() const {
    return app->window();
}

ViewerController *ViewerHarness::controller() const {
    return app->controller();
}

QList<QQuickItem *> ViewerHarness::items(const QString &objectName, bool includeHidden) const {
    QList<QQuickItem *> out;
    if (window())
        collect(window()->contentItem(), objectName, includeHidden, out);
    return out;
}

QQuickItem *ViewerHarness::item(const QString &objectName) const {
    const QList<QQuickItem *> found = items(objectName);
    return found.isEmpty() ? nullptr : found.constFirst();
}

QString ViewerHarness::text(const QString &objectName) const {
    QQuickItem *i = item(objectName);
    return i ? i->property("text").toString() : QString();
}

// Unlike item(), this searches all QObject descendants of the window, visible or not.
QObject *ViewerHarness::object(const QString &objectName) const {
    return window() ? window()->findChild<QObject *>(objectName) : nullptr;
}

void ViewerHarness::typePassword(const QString &password) {
    // The field's "text" is what it shows (the mask): the password goes in
    // as typing would put it.
    if (QQuickItem *field = item(QStringLiteral("passwordField"))) {
        // These are the field's own QML methods; with no field, nothing is typed.
        QMetaObject::invokeMethod(field, "clear");
        QMetaObject::invokeMethod(field, "insert", Q_ARG(int, 0), Q_ARG(QString, password));
    }
}

QString ViewerHarness::password() const {
    QQuickItem *field = item(QStringLiteral("passwordField"));
    QVariant typed;
    if (field)
        QMetaObject::invokeMethod(field, "typed", Q_RETURN_ARG(QVariant, typed));
    return typed.toString();
}

bool ViewerHarness::click(const QString &objectName) {
    QQuickItem *i = item(objectName);
    if (!i)
        return false;
    // The item is scrolled into view first and its centre read afterwards, so the click lands
    // where the item now is.
    if (QQuickItem *scroll = item(QStringLiteral("pageScroll")))
        QMetaObject::invokeMethod(scroll, "reveal", Q_ARG(QVariant, QVariant::fromValue(i)));
    const QPointF centre = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool ViewerHarness::press(const QString &objectName) {
    // Key events go to the active window, so the press fails unless the window becomes active.
    window()->requestActivate();
    if (!QTest::qWaitForWindowActive(window()))
        return false;
    QQuickItem *i = item(objectName);
    if (!i)
        return false;
    i->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window(), Qt::Key_Space);
    return true;
}

QString ViewerHarness::writeFile(const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void ViewerHarness::answerPick(std::optional<QString> path) {
    // An absent path stores an empty method value as the answer.
    host.answers.insert(QStringLiteral("pickProofPackage"),
                        path ? toolkit::MethodResult::fromValue(*path)
                             : toolkit::MethodResult::fromValue(toolkit::MethodValue()));
}

void ViewerHarness::answerSave(std::optional<QString> path) {
    host.answers.insert(QStringLiteral("chooseSavePath"),
                        path ? toolkit::MethodResult::fromValue(*path)
                             : toolkit::MethodResult::fromValue(toolkit::MethodValue()));
}

void ViewerHarness::answerPickFile(std::optional<QString> path) {
    host.answers.insert(QStringLiteral("pickFile"),
                        path ? toolkit::MethodResult::fromValue(*path)
                             : toolkit::MethodResult::fromValue(toolkit::MethodValue()));
}

bool ViewerHarness::waitIdle(int timeoutMs) {
    // One short turn of the event loop lets work the caller has just queued start before busy is
    // polled.
    QTest::qWait(1);
    return QTest::qWaitFor([this] { return !session->busy(); }, timeoutMs);
}

bool ViewerHarness::choose(const QString &path) {
    answerPick(path);
    int notifications = 0;
    // The lambda captures a local by reference, so it is disconnected before returning.
    const auto counter =
        QObject::connect(session.get(), &ViewerSession::changed, [&] { ++notifications; });
    controller()->choosePackage();
    // The wait needs two change notifications as well as a session that is not busy, so an idle
    // session before the open begins does not end it early. The limit is 20 s.
    const bool ok = QTest::qWaitFor([&] { return notifications >= 2 && !session->busy(); }, 20000);
    QObject::disconnect(counter);
    return ok;
}

bool ViewerHarness::unlockWith(const QString &password) {
    // On a verdict screen there is no field: the open package is unlocked again.
    typePassword(password);
    int notifications = 0;
    const auto counter =
        QObject::connect(session.get(), &ViewerSession::changed, [&] { ++notifications; });
    // The unlock gets the password directly, not read back from the field.
    controller()->unlock()->unlock(password);
    const bool ok = QTest::qWaitFor([&] { return notifications >= 2 && !session->busy(); }, 20000);
    QObject::disconnect(counter);
    return ok;
}

} // namespace qvn::test
