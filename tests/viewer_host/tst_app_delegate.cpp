/*
 * Checks that AppDelegate turns URLs, command-line arguments and QFileOpenEvents into local paths
 * and hands them to a ViewerFileRelay, which pushes them to the app as openProofPaths calls. Each
 * test wires a BinaryMessenger, an AppSide recording every push on the relay's channel, a relay
 * built with FakeDialogs, and a delegate on top of it. Until attach() is called with the host
 * endpoint, the relay keeps paths in pending() and pushes nothing. Attaching then sends what
 * waited as one batch. Pushes are read only after posted events have run, either with
 * deliverPostedEvents or by polling with QTRY_COMPARE.
 */
#include "app_delegate.h"
#include "viewer_file_relay.h"

#include "toolkit/method_channel.h"
#include "toolkit/method_printing.h"
#include "viewer_host/fake_dialogs.h"

#include "support/posted_events.h"

#include <QCoreApplication>
#include <QFileOpenEvent>
#include <QtTest>

using namespace qvn;
using namespace qvn::host;
using namespace qvn::test;
using toolkit::MethodCall;
using toolkit::MethodCallResult;
using toolkit::MethodChannel;

namespace {

// The pushes that reach the app side.
struct AppSide {
    // The handler captures this, so the AppSide must outlive every message the messenger delivers
    // while the test runs.
    explicit AppSide(toolkit::BinaryMessenger &messenger) {
        MethodChannel(QString::fromLatin1(ViewerFileRelay::channelName), &messenger.appEndpoint())
            .setMethodCallHandler([this](const MethodCall &call, MethodCallResult result) {
                // Only openProofPaths is recorded; an argument that is not a list is stored as the
                // single entry "<not a list>", so a wrong payload fails the comparison instead of
                // vanishing.
                if (call.method == QLatin1String("openProofPaths"))
                    opened.append(call.argument.list().value_or(QStringList{"<not a list>"}));
                // Every call is answered with success, whether it was recorded or not.
                result.success();
            });
    }
    QList<QStringList> opened; // one entry per push
};

// Keeps the order of the paths; the tests expect openUrls to give back exactly these path strings.
QList<QUrl> urlsOf(const QStringList &paths) {
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

} // namespace

class TestAppDelegate : public QObject {
    Q_OBJECT
private slots:
    // The app decides which file is a package (by extension or header): the
    // host hands on every file of a request, in order, as one batch.
    void everyFileIsHandedOnAsOneBatch_data() {
        QTest::addColumn<QStringList>("request");
        QTest::newRow("package") << QStringList{"/home/ada/harbour.qvnproof"};
        QTest::newRow("several, packages or not")
            << QStringList{"/d/one.qvnproof", "/d/notes.txt", "/d/two.QVNPROOF",
                           "/d/three.qvnproof.zip", "/d/four"};
        QTest::newRow("spaces and marks") << QStringList{"/d/Trip day #1 (ü).qvnproof"};
    }
    void everyFileIsHandedOnAsOneBatch() {
        QFETCH(QStringList, request);
        toolkit::BinaryMessenger messenger;
        AppSide app(messenger);
        ViewerFileRelay relay(std::make_unique<FakeDialogs>());
        relay.attach(messenger.hostEndpoint());
        AppDelegate delegate(relay);
        // All five rows go through unfiltered: extension case, a .zip suffix and a name without
        // extension make no difference here.
        delegate.openUrls(urlsOf(request));
        deliverPostedEvents();
        // One push holding the whole request, in the order given.
        QCOMPARE(app.opened, QList<QStringList>{request});
        // Once pushed, nothing stays pending and nothing is scoped.
        QVERIFY(relay.pending().isEmpty());
        QVERIFY(relay.scoped().isEmpty());
    }

    void requestsBeforeAttachmentWaitAndArePushedByIt() {
        toolkit::BinaryMessenger messenger;
        AppSide app(messenger);
        ViewerFileRelay relay(std::make_unique<FakeDialogs>());
        AppDelegate delegate(relay);
        delegate.openUrls(urlsOf({"/d/early.qvnproof", "/d/notes.txt"}));
        delegate.openUrls(urlsOf({"/d/second.QVNPROOF"}));
        // An empty request adds nothing, as the three-entry pending list below shows.
        delegate.openUrls({});
        QCOMPARE(relay.pending(),
                 (QStringList{"/d/early.qvnproof", "/d/notes.txt", "/d/second.QVNPROOF"}));
        deliverPostedEvents();
        // Running posted events pushes nothing while the relay is unattached.
        QVERIFY(app.opened.isEmpty());

        // What waited goes as one batch, a later request as its own.
        relay.attach(messenger.hostEndpoint());
        // Sent after attach, so it goes as a second batch behind the three that waited.
        delegate.openUrls(urlsOf({"/d/late.qvnproof"}));
        QTRY_COMPARE(app.opened, (QList<QStringList>{
                                     {"/d/early.qvnproof", "/d/notes.txt", "/d/second.QVNPROOF"},
                                     {"/d/late.qvnproof"}}));
    }

    void theSchemeIsNotLookedAt() {
        ViewerFileRelay relay(std::make_unique<FakeDialogs>());
        AppDelegate delegate(relay);
        delegate.openUrls({QUrl(QStringLiteral("https://example.org/files/a.qvnproof?x=1")),
                           QUrl(QStringLiteral("https://example.org/files/b.txt"))});
        // Only the URL's path is kept: scheme, host and the ?x=1 query are dropped.
        QCOMPARE(relay.pending(), (QStringList{"/files/a.qvnproof", "/files/b.txt"}));
    }

    void fileArgumentsAreMadeAbsolute() {
        ViewerFileRelay relay(std::make_unique<FakeDialogs>());
        AppDelegate delegate(relay);
        const QString here = QDir::currentPath();
        delegate.openPaths({QStringLiteral("rel/a.qvnproof"), QStringLiteral("/abs/b.qvnproof"),
                            QStringLiteral("file:///url/c%20d.QVNPROOF"), QStringLiteral("e.pdf")});
        // Relative names are resolved against the current folder, the file: URL is decoded (%20
        // becomes a space), and absolute paths pass unchanged.
        QCOMPARE(relay.pending(), (QStringList{here + "/rel/a.qvnproof", "/abs/b.qvnproof",
                                               "/url/c d.QVNPROOF", here + "/e.pdf"}));
    }

    void fileOpenEventsReachTheRelay() {
        toolkit::BinaryMessenger messenger;
        AppSide app(messenger);
        ViewerFileRelay relay(std::make_unique<FakeDialogs>());
        AppDelegate delegate(relay);
        // As an application event filter, the delegate sees QFileOpenEvents sent to the
        // application object.
        QCoreApplication::instance()->installEventFilter(&delegate);

        QFileOpenEvent early(QUrl::fromLocalFile(QStringLiteral("/d/early.qvnproof")));
        QCoreApplication::sendEvent(QCoreApplication::instance(), &early);
        QFileOpenEvent other(QUrl::fromLocalFile(QStringLiteral("/d/picture.jpg")));
        QCoreApplication::sendEvent(QCoreApplication::instance(), &other);
        QCOMPARE(relay.pending(), (QStringList{"/d/early.qvnproof", "/d/picture.jpg"}));

        relay.attach(messenger.hostEndpoint());
        // Built from a string instead of a URL, yet the path reaches the app unchanged.
        QFileOpenEvent late(QStringLiteral("/d/late.QVNPROOF"));
        QCoreApplication::sendEvent(QCoreApplication::instance(), &late);
        QTRY_COMPARE(app.opened, (QList<QStringList>{{"/d/early.qvnproof", "/d/picture.jpg"},
                                                     {"/d/late.QVNPROOF"}}));
        QCoreApplication::instance()->removeEventFilter(&delegate);
    }
};

// Runs with a QCoreApplication, which the event filter and the posted events both need.
QTEST_GUILESS_MAIN(TestAppDelegate)
#include "tst_app_delegate.moc"
