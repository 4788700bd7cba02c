// The OpenGL warm-up at start: begun only when Qt Quick will render with
// OpenGL, and finished without harm whether or not this platform has OpenGL.
#include "graphics_warm_up.h"

#include <QOpenGLContext>
#include <QQuickWindow>
#include <QtTest>

using namespace qvn::host;

Q_DECLARE_METATYPE(QSGRendererInterface::GraphicsApi)

class TestGraphicsWarmUp : public QObject {
    Q_OBJECT
private slots:
    void startsOnlyWhenQtQuickUsesOpenGL_data() {
        QTest::addColumn<QSGRendererInterface::GraphicsApi>("api");
        QTest::addColumn<bool>("started");
        QTest::newRow("OpenGL") << QSGRendererInterface::OpenGL << true;
        QTest::newRow("software") << QSGRendererInterface::Software << false;
        QTest::newRow("Vulkan") << QSGRendererInterface::Vulkan << false;
    }

    void startsOnlyWhenQtQuickUsesOpenGL() {
        QFETCH(QSGRendererInterface::GraphicsApi, api);
        QFETCH(bool, started);
        QQuickWindow::setGraphicsApi(api); // no window exists yet: it still counts
        qunsetenv("QT_QUICK_BACKEND");
        GraphicsWarmUp warmUp;
        QCOMPARE(warmUp.started(), started);
        const bool made = warmUp.wait();
        // The thread made a context exactly when this platform can make one.
        QOpenGLContext context;
        QCOMPARE(made, started && context.create());
        QVERIFY(!warmUp.started());
    }

    void notForTheSoftwareRendererOfTheEnvironment() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        qputenv("QT_QUICK_BACKEND", "software");
        GraphicsWarmUp warmUp;
        qunsetenv("QT_QUICK_BACKEND");
        QVERIFY(!warmUp.started());
    }
};

QTEST_MAIN(TestGraphicsWarmUp)
#include "tst_graphics_warm_up.moc"
