/*
 * Runs the viewer's entry point, mainViewer, inside a toolkit Engine with a starter that records
 * how the session looked when the interface was created. Each test sets up a FakeFileHost, or
 * none, to answer pendingOpenPaths, runs the entry until the engine finishes, and then checks the
 * recorded InterfaceStart: how often the starter ran, which queued package was open, any error,
 * and which host calls came first. Sealed test packages are written under a temporary root that
 * initTestCase also makes TMPDIR, so the quit test can count the viewer's own temporary
 * directories there. quittingRemovesTheVerifiedMedia runs last because aboutToQuit is emitted only
 * once per application.
 */
#include "viewer/app/main_viewer.h"

#include "support/coro_wait.h"
#include "support/fake_file_host.h"
#include "support/package_writer.h"
#include "support/test_paths.h"
#include "support/v1_package_sealer.h"
#include "toolkit/engine.h"
#include "toolkit/method_printing.h"
#include "verifier/channel/viewer_files.h"
#include "verifier/session/viewer_session.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

using namespace qvn;
using namespace qvn::test;
using toolkit::MethodCall;
using toolkit::MethodResult;

namespace {

// What the interface saw of the session when the entry started it.
struct InterfaceStart {
    // How many times the starter ran; every test expects exactly one.
    int count = 0;
    // A QPointer, so it reads null once the session is destroyed; theInterfaceGoesBeforeTheSession
    // depends on that.
    QPointer<ViewerSession> session;
    // Starts true, so if the starter never ran, the checks on !busy fail as well.
    bool busy = true;
    // Stays empty when the session had no preview at start.
    std::optional<QString> openPath;
    std::optional<QString> error;
    // Method names of the host calls made before the interface started, in call order.
    QStringList hostCallsBefore;
    // Set when the interface object goes: whether the session was still there.
    std::shared_ptr<std::optional<bool>> sessionAliveAtTeardown =
        std::make_shared<std::optional<bool>>();
};

// Stands in for the screen: remembers the session, and on its destruction
// whether the session still existed.
class InterfaceProbe : public QObject {
public:
    // Shares the flag with InterfaceStart, so the answer outlives the probe; the flag stays empty
    // if the probe is never destroyed.
    InterfaceProbe(QPointer<ViewerSession> session,
                   std::shared_ptr<std::optional<bool>> aliveAtTeardown)
        : m_session(session), m_aliveAtTeardown(std::move(aliveAtTeardown)) {}
    // True when the session still existed at the moment the interface object went.
    ~InterfaceProbe() override { *m_aliveAtTeardown = !m_session.isNull(); }

private:
    QPointer<ViewerSession> m_session;
    std::shared_ptr<std::optional<bool>> m_aliveAtTeardown;
};

// Captures start and host by reference or pointer, so both must outlive every call of the returned
// starter. When host is null, no host calls are recorded. The returned probe is handed back to the
// entry as the interface object.
InterfaceStarter recordingStarter(InterfaceStart &start, const FakeFileHost *host) {
    return [&start, host](ViewerSession &session) -> std::unique_ptr<QObject> {
        ++start.count;
        start.session = &session;
        start.busy = session.busy();
        if (session.preview())
            start.openPath = session.preview()->sourcePath;
        start.error = session.error();
        if (host) {
            for (const MethodCall &call : host->calls)
                start.hostCallsBefore << call.method;
        }
        return std::make_unique<InterfaceProbe>(&session, start.sessionAliveAtTeardown);
    };
}

// The starter is copied into the entry's lambda. The wait gives the engine up to ten seconds to
// finish running the entry.
void runEntry(toolkit::Engine &engine, InterfaceStarter starter) {
    engine.run([starter] { return mainViewer(starter); });
    QVERIFY(QTest::qWaitFor([&] { return engine.isFinished(); }, 10000));
}

} // namespace

class TestMainViewer : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_tempRoot;
    std::unique_ptr<QTemporaryDir> m_packages;

    // Seals a V1 package whose content and title are the name, and writes it as name.qvnproof; the
    // password is V1SealOptions' default, which the quit test unlocks with.
    QString package(const QString &name) {
        V1SealOptions options;
        options.title = name;
        return writeFile(*m_packages, name + QStringLiteral(".qvnproof"),
                         sealV1(name.toUtf8(), options).bytes);
    }

private slots:
    void initTestCase() {
        m_tempRoot = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tempRoot->isValid());
        // Set before any package or session creates a temporary directory, so QDir::tempPath
        // points inside this test's own root.
        qputenv("TMPDIR", QFile::encodeName(m_tempRoot->path()));
        m_packages =
            std::make_unique<QTemporaryDir>(m_tempRoot->filePath(QStringLiteral("packages")));
        QVERIFY(m_packages->isValid());
    }

    // The queue holds a text file, then two packages. The entry opens the first real package
    // (queued[1]) before starting the interface, records the other two as left out, and drains the
    // host's pending list.
    void opensTheFirstQueuedPackageBeforeTheInterfaceStarts() {
        toolkit::Engine engine;
        FakeFileHost host(engine.hostMessenger());
        const QString notes = writeFile(*m_packages, QStringLiteral("notes.txt"), "QVN notes");
        const QStringList queued{notes, package(QStringLiteral("first")),
                                 package(QStringLiteral("second"))};
        host.pending = queued;
        InterfaceStart start;
        runEntry(engine, recordingStarter(start, &host));

        QCOMPARE(start.count, 1);
        QCOMPARE(start.hostCallsBefore, QStringList{QStringLiteral("pendingOpenPaths")});
        QCOMPARE(start.openPath, std::optional(queued.at(1)));
        QVERIFY(!start.busy);
        QCOMPARE(start.error, std::optional<QString>());
        // The screen says what was left out.
        QCOMPARE(start.session->lastChoice()->leftOut, (QStringList{notes, queued.at(2)}));
        QVERIFY(host.pending.isEmpty());
    }

    void startsWithNothingOpenWhenNothingIsQueued_data() {
        // Rows: the host answers with no value, with an empty list, or as not implemented, or no
        // host listens at all; each row must start with nothing open and no error.
        QTest::addColumn<bool>("hostListens");
        QTest::addColumn<MethodResult>("answer");
        QTest::newRow("none") << true << MethodResult();
        QTest::newRow("empty list") << true << MethodResult::fromValue(QStringList());
        QTest::newRow("not implemented") << true << MethodResult::notImplemented();
        QTest::newRow("no relay") << false << MethodResult();
    }
    void startsWithNothingOpenWhenNothingIsQueued() {
        QFETCH(bool, hostListens);
        QFETCH(MethodResult, answer);
        toolkit::Engine engine;
        // Kept empty in the "no relay" row, so no FakeFileHost is ever bound to the engine's
        // messenger.
        std::optional<FakeFileHost> host;
        if (hostListens) {
            host.emplace(engine.hostMessenger());
            host->answers.insert(QStringLiteral("pendingOpenPaths"), answer);
        }
        InterfaceStart start;
        runEntry(engine, recordingStarter(start, host ? &*host : nullptr));

        QCOMPARE(start.count, 1);
        QVERIFY(start.session);
        QVERIFY(!start.session->preview());
        QVERIFY(start.session->checks().isEmpty());
        QCOMPARE(start.error, std::optional<QString>());
        QVERIFY(!start.busy);
    }

    // Three bytes are too few for a package header, so opening fails and the parser's message is
    // the session's error when the interface starts.
    void aMalformedQueuedPackageEndsInTheSessionError() {
        toolkit::Engine engine;
        FakeFileHost host(engine.hostMessenger());
        host.pending = {writeFile(*m_packages, QStringLiteral("bad.qvnproof"), "QVN")};
        InterfaceStart start;
        runEntry(engine, recordingStarter(start, &host));

        QCOMPARE(start.count, 1);
        QCOMPARE(start.error, std::optional(QStringLiteral("Proof package header is truncated.")));
        QVERIFY(!start.session->preview());
    }

    void otherFailuresAreReportedAndTheInterfaceStillStarts_data() {
        QTest::addColumn<bool>("hostFails");
        QTest::newRow("package cannot be read") << false;
        QTest::newRow("host answers with an error") << true;
    }
    // A missing file and a host error both log the same warning, which ignoreMessage expects once
    // per row. Only the missing file also becomes a session error beginning with "Cannot open ".
    void otherFailuresAreReportedAndTheInterfaceStillStarts() {
        QFETCH(bool, hostFails);
        toolkit::Engine engine;
        FakeFileHost host(engine.hostMessenger());
        if (hostFails)
            host.answers.insert(QStringLiteral("pendingOpenPaths"),
                                MethodResult::fromError(QStringLiteral("denied")));
        else
            host.pending = {m_packages->filePath(QStringLiteral("absent.qvnproof"))};
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^Could not open the package the desktop asked for: ")));
        InterfaceStart start;
        runEntry(engine, recordingStarter(start, &host));

        QCOMPARE(start.count, 1);
        QVERIFY(!start.session->preview());
        // A package that cannot be read is said in the window; a host that
        // could not answer leaves nothing for the user to act on.
        QCOMPARE(start.error.has_value(), !hostFails);
        if (!hostFails)
            QVERIFY(start.error->startsWith(QStringLiteral("Cannot open ")));
        QVERIFY(!start.busy);
    }

    // The host pushes a path after the entry has finished starting; the session, still alive
    // within the engine's scope, opens it, and the push resolves with an empty result.
    void laterPushesFromTheHostOpenPackages() {
        toolkit::Engine engine;
        FakeFileHost host(engine.hostMessenger());
        InterfaceStart start;
        runEntry(engine, recordingStarter(start, &host));
        const QString path = package(QStringLiteral("pushed"));

        QCOMPARE(await(host.pushOpen({path})), MethodResult());
        QCOMPARE(start.session->preview()->sourcePath, std::optional(path));
    }

    // Leaving the inner scope destroys the engine and everything the entry made. The probe's flag
    // shows that the interface was torn down while the session still existed.
    void theInterfaceGoesBeforeTheSession() {
        InterfaceStart start;
        {
            toolkit::Engine engine;
            runEntry(engine, recordingStarter(start, nullptr));
            QVERIFY(start.session);
        }
        QVERIFY(!start.session);
        QCOMPARE(*start.sessionAliveAtTeardown, std::optional(true));
    }

    // Last: the application can emit aboutToQuit only once.
    void quittingRemovesTheVerifiedMedia() {
        toolkit::Engine engine;
        FakeFileHost host(engine.hostMessenger());
        host.pending = {package(QStringLiteral("opened"))};
        InterfaceStart start;
        runEntry(engine, recordingStarter(start, &host));
        ViewerSession &session = *start.session;
        // A wrong password is tried first; only the correct default password yields verified
        // media.
        await(session.unlock(QStringLiteral("wrong")));
        await(session.unlock(V1SealOptions().password));
        QVERIFY(session.verifiedMedia());
        const QString path = session.verifiedMedia()->path;
        // Records the media file's identity, so its later replacement or removal can be detected.
        const auto verified = fileIdentity(path);
        QVERIFY(verified);
        const QDir temp(QDir::tempPath());
        const QStringList pattern{QStringLiteral("quorvane_viewer_*")};
        // Two matching viewer directories exist before quitting; both must be gone afterwards.
        QCOMPARE(temp.entryList(pattern, QDir::Dirs).size(), 2);

        // Quit is queued with a zero timer, so it runs once exec has entered the event loop.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec(); // returns after aboutToQuit
        QVERIFY(!session.verifiedMedia());
        // The media facts' reader, stopped, lets go of its copy as it ends.
        QTRY_VERIFY(fileIdentity(path) != verified);
        QCOMPARE(temp.entryList(pattern, QDir::Dirs), QStringList());
    }
};

// Guiless: the session and engine need only a QCoreApplication.
QTEST_GUILESS_MAIN(TestMainViewer)
#include "tst_main_viewer.moc"
