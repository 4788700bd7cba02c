#pragma once

#include "verifier/channel/viewer_file_actions.h"
#include "viewer/app/app_identity.h"
#include "viewer/app/theme/app_theme.h"
#include "viewer/models/viewer_controller.h"
#include "viewer/models/viewer_home.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QQmlApplicationEngine;
class QSettings;
class QQuickWindow;

namespace qvn {

class ViewerSession;

// One route: a path and the page shown there.
struct ViewerRoute {
    QString path;
    std::function<ViewerHome()> page;
};

struct ViewerRouter {
    QString initialLocation;
    QList<ViewerRoute> routes;

    // The route at `path`, or null.
    const ViewerRoute *find(const QString &path) const;
};

// The one route "/", whose page is a ViewerHome holding the session.
ViewerRouter buildViewerRouter(ViewerSession &session, ViewerFileActions files);

// What the app is made of.
struct ViewerAppConfig {
    QString title;
    AppTheme theme;
    QList<QLocale> supportedLocales;
    bool showDiagnosticOverlay = false;
    bool showDebugBanner = false;
    ViewerRouter router;
};

// Installs what every view relies on, once per process and before any view is
// made: the Basic controls style, the bundled fonts, English (United States)
// as the locale and the theme's default font. Needs a QGuiApplication.
void installViewerTheme();

// The app: its configuration, and the window that shows the route's page. The
// session belongs to the caller and must outlive the app.
class ViewerApp : public QObject {
    Q_OBJECT
public:
    static constexpr const char *title = appName;

    ViewerApp(ViewerSession &session, ViewerFileActions files, QObject *parent = nullptr);
    ~ViewerApp() override;

    ViewerAppConfig build() const;

    // Installs the theme, makes the page of the initial route, starts its
    // state and shows the window. Returns the window, or null when the views
    // could not be loaded. Once per app.
    QQuickWindow *start(bool show = true);

    ViewerController *controller() const { return m_state.get(); }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    QQuickWindow *window() const;

private:
    static std::unique_ptr<QSettings> windowSettings();
    // Sizes and places the window for its screen (as the user left it last
    // time), shows it, and remembers its place when it closes.
    void showPlaced(QQuickWindow &w);

    ViewerSession *m_session;
    ViewerFileActions m_files;
    std::unique_ptr<ViewerController> m_state;       // outlives the views
    std::unique_ptr<QQmlApplicationEngine> m_engine; // destroyed first
};

// Prepares a QML engine for the viewer's views: the module import path.
void prepareViewerEngine(QQmlApplicationEngine &engine);

} // namespace qvn
