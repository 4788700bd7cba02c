/*
 * Builds the viewer's one-route configuration and brings up its QML window. start() installs the
 * process-wide theme, builds the configuration, looks up the page at the router's initial
 * location, creates and starts that page's state, then makes a QML engine, hands the state to the
 * root object as its "controller" property and loads the main window. showPlaced restores the
 * window's place from settings and writes it back each time the window is hidden. The destructor
 * stops the state and destroys the engine first, so the views go while their controller still
 * exists.
 */
#include "viewer/app/viewer_app.h"

#include "viewer/app/window_placement.h"

#include "verifier/session/viewer_session.h"
#include "viewer/models/qml_foreign.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QUrl>

namespace qvn {

// A linear scan that returns the first route whose path is equal. The pointer refers into
// `routes`, so it is valid only while this router lives and its list is unchanged.
const ViewerRoute *ViewerRouter::find(const QString &path) const {
    for (const ViewerRoute &route : routes) {
        if (route.path == path)
            return &route;
    }
    return nullptr;
}

ViewerRouter buildViewerRouter(ViewerSession &session, ViewerFileActions files) {
    ViewerRouter router;
    router.initialLocation = QStringLiteral("/");
    ViewerSession *s = &session;
    // The lambda holds a copy of the session pointer and of `files`, and makes a new ViewerHome on
    // each call.
    router.routes.append({QStringLiteral("/"), [s, files] { return ViewerHome(*s, files); }});
    return router;
}

void installViewerTheme() {
    // Later calls return at once, so the style, fonts and default font are set only by the first
    // call.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // A font that fails to register only warns; startup goes on with the fonts that did load.
    if (!registerAppFonts())
        qWarning("Some bundled fonts could not be registered.");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The application font comes from the dark theme's bodyMedium style; int() drops any fraction
    // of its size, so 14.5 becomes 14 pixels.
    const TextStyle body = AppTheme::dark().textTheme.bodyMedium;
    QFont font(body.family);
    font.setPixelSize(int(body.size));
    font.setWeight(QFont::Weight(body.weight));
    QGuiApplication::setFont(font);
}

void prepareViewerEngine(QQmlApplicationEngine &engine) {
    registerVerdictType();
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

ViewerApp::ViewerApp(ViewerSession &session, ViewerFileActions files, QObject *parent)
    : QObject(parent), m_session(&session), m_files(std::move(files)) {}

ViewerApp::~ViewerApp() {
    // The state lets go of its player before the views that show it go.
    if (m_state)
        m_state->stop();
    // Destroys the engine and its views here, while m_state, which they hold as their controller,
    // is still alive.
    m_engine.reset();
}

ViewerAppConfig ViewerApp::build() const {
    ViewerAppConfig config;
    config.title = QString::fromLatin1(title);
    config.theme = AppTheme::dark();
    config.supportedLocales = {QLocale(QLocale::English, QLocale::UnitedStates)};
    config.router = buildViewerRouter(*m_session, m_files);
    return config;
}

QQuickWindow *ViewerApp::start(bool show) {
    // A second call builds nothing again and returns the existing window.
    if (m_engine)
        return window();
    installViewerTheme();
    const ViewerAppConfig config = build();
    // `route` points into `config.router`, which stays alive until start returns, so it may be
    // used below.
    const ViewerRoute *route = config.router.find(config.router.initialLocation);
    // With no route at the initial location nothing is started or loaded.
    if (!route)
        return nullptr;
    m_state = route->page().createState();
    m_state->start();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    prepareViewerEngine(*m_engine);
    // Set before load(), so the root object already has its controller when it is created.
    m_engine->setInitialProperties({
        {QStringLiteral("controller"), QVariant::fromValue(static_cast<QObject *>(m_state.get()))},
    });
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Quorvane/Viewer/AppWindow.qml")));
    // Null when the QML could not be loaded or its root is not a window.
    QQuickWindow *w = window();
    if (w && show)
        showPlaced(*w);
    return w;
}

// The program's own settings only: a process that has not named itself (a
// test) remembers nothing.
std::unique_ptr<QSettings> ViewerApp::windowSettings() {
    if (QCoreApplication::organizationName().isEmpty())
        return nullptr;
    return std::make_unique<QSettings>();
}

void ViewerApp::showPlaced(QQuickWindow &w) {
    window_placement::place(w, windowSettings().get());
    w.show();
    // Each hide opens its own QSettings and writes there; showing writes nothing. The connection's
    // context is `this`, so the lambda is dropped along with the app.
    connect(&w, &QWindow::visibleChanged, this, [&w](bool visible) {
        if (const std::unique_ptr<QSettings> settings = windowSettings(); settings && !visible)
            window_placement::remember(w, *settings);
    });
}

QQuickWindow *ViewerApp::window() const {
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    // qobject_cast gives null when the first root object is not a QQuickWindow.
    return qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
}

} // namespace qvn
