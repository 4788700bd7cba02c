/*
 * Tests the bridge between the viewer and a host that picks, saves and opens files. Each test
 * builds a toolkit::Engine and a FakeFileHost on its host messenger, gives the host a canned
 * answer per method name, drives a ViewerFileBridge coroutine to its end through settle or await,
 * then checks both the call the host recorded and the outcome. A host reply becomes a path, no
 * path (none, notImplemented, no handler, or an error coded notImplemented), or a ChannelCallError
 * carrying the host's own code, or unexpectedReplyCode for a reply of the wrong shape. Pushes go
 * the other way: listenForOpens installs a callback, and the reply to the host waits on that
 * callback's task, so a failed open comes back to the host as an error.
 */
#include "verifier/channel/viewer_files.h"

#include "support/coro_wait.h"
#include "support/fake_file_host.h"
#include "toolkit/engine.h"
#include "toolkit/method_printing.h"

#include <QCoroTimer>
#include <QtTest>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace qvn;
using namespace qvn::test;
using namespace std::chrono_literals;
using toolkit::MethodCall;
using toolkit::MethodResult;
using toolkit::MethodValue;
using toolkit::TextMap;

namespace {

using BridgeCall = std::function<QCoro::Task<std::optional<QString>>()>;

// Only its text matters here: the tests hand it to the fake host as a reply or a pushed path and
// compare it back.
const QString packagePath = QStringLiteral("/Users/ada/Desktop/harbour.qvnproof");

// Maps an operation name from the data rows to a call that starts the matching bridge coroutine;
// wrapping it in a lambda defers the start until the test invokes it, after the host has its
// answer.
BridgeCall bridgeCall(const QString &operation) {
    if (operation == QLatin1String("pickProofPackage"))
        return [] { return ViewerFileBridge::pickProofPackage(); };
    if (operation == QLatin1String("pickFile"))
        return [] { return ViewerFileBridge::pickFile(); };
    // No mime type is passed here, so the host should receive a map holding only suggestedName, as
    // expectedArgument says.
    if (operation == QLatin1String("chooseSavePath"))
        return
            [] { return ViewerFileBridge::chooseSavePath(QStringLiteral("harbour_at_dawn.jpg")); };
    return {};
}

// The argument the host should see for each operation: only chooseSavePath sends a map, and the
// two pickers send an empty MethodValue.
MethodValue expectedArgument(const QString &operation) {
    if (operation == QLatin1String("chooseSavePath"))
        return TextMap{{QStringLiteral("suggestedName"), QStringLiteral("harbour_at_dawn.jpg")}};
    return {};
}

// An open callback that records its paths and finishes after a short wait, or fails.
struct OpenRecorder {
    // Every list handed to the callback, appended in call order, so each push adds to the paths
    // already recorded.
    QStringList opened;
    // Set only after the sleep and only when failWith is empty; reading it right after the host's
    // reply shows whether that reply waited for the open to finish.
    bool finished = false;
    // When not empty, run throws std::runtime_error with this text after the sleep, and the bridge
    // turns it into the error reply checked in aFailedOpenIsAnsweredWithAnError.
    QString failWith;

    // The lambda captures this, so the recorder must outlive every push that reaches the callback;
    // each test keeps it on the stack beside the engine and host.
    ViewerFileBridge::OpenCallback callback() {
        return [this](QStringList paths) -> QCoro::Task<> { return run(std::move(paths)); };
    }
    // Paths are recorded before the first suspension, so opened is filled even when the open later
    // fails.
    QCoro::Task<> run(QStringList paths) {
        opened << paths;
        // The pause makes the open truly asynchronous: had the bridge replied to the host before
        // awaiting this task, finished would still be false when the test reads it.
        co_await QCoro::sleepFor(20ms);
        if (!failWith.isEmpty())
            throw std::runtime_error(failWith.toStdString());
        finished = true;
    }
};

} // namespace

class TestViewerFiles : public QObject {
    Q_OBJECT
private slots:
    // Eight rows for each of the three operations, 24 in all, covering every reply shape the host
    // can give.
    void callsMapRepliesToPathsOrFailures_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("hostListens");
        QTest::addColumn<MethodResult>("answer");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<QString>("failureCode"); // empty: no failure

        // An error with a code other than notImplemented; it must reach the caller as a
        // ChannelCallError with the same code and message.
        const MethodResult denied = MethodResult::fromError(
            QStringLiteral("denied"), QStringLiteral("The panel could not open."));
        // A map is not a valid reply to a picker or save call, so it fails with
        // unexpectedReplyCode instead of yielding a path.
        const MethodResult mapValue =
            MethodResult::fromValue(TextMap{{QStringLiteral("path"), packagePath}});
        for (const QString &operation :
             {QStringLiteral("pickProofPackage"), QStringLiteral("pickFile"),
              QStringLiteral("chooseSavePath")}) {
            // addRow takes a printf-style format and const char* arguments, so the UTF-8 name is
            // kept alive in a QByteArray while the row is added.
            const QByteArray op = operation.toUtf8();
            QTest::addRow("%s: text", op.constData())
                << operation << true << MethodResult::fromValue(packagePath)
                << std::optional(packagePath) << QString();
            // Empty text still counts as an answer: the result is an engaged optional holding an
            // empty string, not nullopt.
            QTest::addRow("%s: empty text", op.constData())
                << operation << true << MethodResult::fromValue(QString())
                << std::optional(QString()) << QString();
            // A default MethodResult means no reply value; it gives nullopt without a failure.
            QTest::addRow("%s: none", op.constData())
                << operation << true << MethodResult() << std::optional<QString>() << QString();
            // notImplemented from the host is not an error for the caller: nullopt and no failure.
            QTest::addRow("%s: not implemented", op.constData())
                << operation << true << MethodResult::notImplemented() << std::optional<QString>()
                << QString();
            // With no FakeFileHost on the messenger nothing handles the method, yet the call still
            // settles with nullopt rather than failing; the answer column goes unused.
            QTest::addRow("%s: no host handler", op.constData())
                << operation << false << MethodResult() << std::optional<QString>() << QString();
            // An error whose code is notImplemented is treated like
            // MethodResult::notImplemented(): no path and no failure.
            QTest::addRow("%s: error notImplemented", op.constData())
                << operation << true
                << MethodResult::fromError(QStringLiteral("notImplemented"), QStringLiteral("x"))
                << std::optional<QString>() << QString();
            QTest::addRow("%s: other error", op.constData())
                << operation << true << denied << std::optional<QString>()
                << QStringLiteral("denied");
            QTest::addRow("%s: map reply", op.constData())
                << operation << true << mapValue << std::optional<QString>()
                << ViewerFileBridge::unexpectedReplyCode();
        }
    }
    void callsMapRepliesToPathsOrFailures() {
        QFETCH(QString, operation);
        QFETCH(bool, hostListens);
        QFETCH(MethodResult, answer);
        QFETCH(std::optional<QString>, expected);
        QFETCH(QString, failureCode);

        toolkit::Engine engine;
        std::optional<FakeFileHost> host;
        // Only when hostListens is the fake host created; otherwise no handler answers the method
        // on the messenger.
        if (hostListens) {
            host.emplace(engine.hostMessenger());
            host->answers.insert(operation, answer);
        }
        // settle runs the coroutine to its end and keeps either its value or the failure it threw.
        const Settled<std::optional<QString>> outcome = settle(bridgeCall(operation)());

        // The host must see exactly one call, with the operation name and the argument from
        // expectedArgument, whatever the outcome.
        if (host)
            QCOMPARE(host->calls, (QList<MethodCall>{{operation, expectedArgument(operation)}}));
        if (failureCode.isEmpty()) {
            QCOMPARE(outcome.failureText(), QString());
            // Compares optional to optional, so an empty string and nullopt count as different
            // results.
            QCOMPARE(*outcome.value, expected);
            return;
        }
        // failureAs gives nullopt when the failure is of another type; QVERIFY2 then prints that
        // failure's text.
        const std::optional<ChannelCallError> failure = outcome.failureAs<ChannelCallError>();
        QVERIFY2(failure, qPrintable(outcome.failureText()));
        QCOMPARE(failure->code(), failureCode);
        // Only the denied rows carry a known message; the unexpectedReplyCode rows check the code
        // alone.
        if (failureCode == QLatin1String("denied"))
            QCOMPARE(failure->message(), QStringLiteral("The panel could not open."));
    }

    // The host picks the folder the save dialog starts in by the media's type.
    void chooseSavePathCarriesTheMediaType_data() {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<MethodValue>("argument");
        const QString name = QStringLiteral("harbour_at_dawn.jpg");
        // With a type, the argument map gains a mime member beside suggestedName.
        QTest::newRow("with a type")
            << QStringLiteral("image/jpeg")
            << MethodValue(TextMap{{QStringLiteral("suggestedName"), name},
                                   {QStringLiteral("mime"), QStringLiteral("image/jpeg")}});
        // An empty mime is left out of the map entirely instead of being sent as empty text.
        QTest::newRow("without") << QString()
                                 << MethodValue(TextMap{{QStringLiteral("suggestedName"), name}});
    }
    void chooseSavePathCarriesTheMediaType() {
        QFETCH(QString, mime);
        QFETCH(MethodValue, argument);
        toolkit::Engine engine;
        FakeFileHost host(engine.hostMessenger());
        // The answer is needed only so the call settles; this test checks the argument sent, not
        // the returned path.
        host.answers.insert(QStringLiteral("chooseSavePath"), MethodResult::fromValue(packagePath));
        const Settled<std::optional<QString>> outcome =
            settle(ViewerFileBridge::chooseSavePath(QStringLiteral("harbour_at_dawn.jpg"), mime));
        QCOMPARE(outcome.failureText(), QString());
        QCOMPARE(host.calls, (QList<MethodCall>{{QStringLiteral("chooseSavePath"), argument}}));
    }

    void pendingPathsComeAsOneBatch_data() {
        QTest::addColumn<MethodResult>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("fails");
        const QStringList two{QStringLiteral("/a.qvnproof"), QStringLiteral("/b.txt")};
        QTest::newRow("list") << MethodResult::fromValue(two) << two << false;
        // Empty strings in the host's list are dropped and the remaining paths keep their order.
        QTest::newRow("empty paths dropped")
            << MethodResult::fromValue(QStringList{QString(), QStringLiteral("/a.qvnproof")})
            << QStringList{QStringLiteral("/a.qvnproof")} << false;
        // none and notImplemented both give an empty list without a failure.
        QTest::newRow("none") << MethodResult() << QStringList() << false;
        QTest::newRow("not implemented")
            << MethodResult::notImplemented() << QStringList() << false;
        // Text where a list is expected is a reply of the wrong shape and fails with
        // unexpectedReplyCode.
        QTest::newRow("text reply")
            << MethodResult::fromValue(packagePath) << QStringList() << true;
    }
    void pendingPathsComeAsOneBatch() {
        QFETCH(MethodResult, answer);
        QFETCH(QStringList, expected);
        QFETCH(bool, fails);
        toolkit::Engine engine;
        FakeFileHost host(engine.hostMessenger());
        host.answers.insert(QStringLiteral("pendingOpenPaths"), answer);
        const Settled<QStringList> outcome = settle(ViewerFileBridge::pendingOpenPaths());
        if (fails) {
            const std::optional<ChannelCallError> failure = outcome.failureAs<ChannelCallError>();
            QVERIFY2(failure, qPrintable(outcome.failureText()));
            QCOMPARE(failure->code(), ViewerFileBridge::unexpectedReplyCode());
            return;
        }
        QCOMPARE(outcome.failureText(), QString());
        QCOMPARE(*outcome.value, expected);
    }

    void hostPushesAreOpenedOrIgnored_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<MethodValue>("argument");
        QTest::addColumn<QStringList>("opened");

        const QStringList two{packagePath, QStringLiteral("/x")};
        // The host pushes openProofPaths with a list of paths; the callback receives them all as
        // one batch.
        QTest::newRow("paths") << QStringLiteral("openProofPaths") << MethodValue(two) << two;
        QTest::newRow("empty paths left out")
            << QStringLiteral("openProofPaths") << MethodValue(QStringList{QString(), packagePath})
            << QStringList{packagePath};
        // A list whose paths are all empty leaves nothing to open, so the callback is never called
        // and finished stays false.
        QTest::newRow("only empty paths") << QStringLiteral("openProofPaths")
                                          << MethodValue(QStringList{QString()}) << QStringList();
        QTest::newRow("empty list")
            << QStringLiteral("openProofPaths") << MethodValue(QStringList()) << QStringList();
        // An argument that is not a list (none, or plain text) is ignored rather than answered
        // with an error.
        QTest::newRow("none") << QStringLiteral("openProofPaths") << MethodValue() << QStringList();
        QTest::newRow("text") << QStringLiteral("openProofPaths") << MethodValue(packagePath)
                              << QStringList();
        // A method name off by one letter is not treated as an open; the host still gets an empty
        // success reply.
        QTest::newRow("other method") << QStringLiteral("openProofPath")
                                      << MethodValue(QStringList{packagePath}) << QStringList();
    }
    void hostPushesAreOpenedOrIgnored() {
        QFETCH(QString, method);
        QFETCH(MethodValue, argument);
        QFETCH(QStringList, opened);

        toolkit::Engine engine;
        FakeFileHost host(engine.hostMessenger());
        OpenRecorder recorder;
        ViewerFileBridge::listenForOpens(recorder.callback());

        // await drives the host's send until the bridge answers it.
        const MethodResult reply = await(host.send(method, argument));
        // Every row, including pushes that open nothing, is answered with an empty success result.
        QCOMPARE(reply, MethodResult());
        QCOMPARE(recorder.opened, opened);
        // The reply comes once the open has finished.
        QCOMPARE(recorder.finished, !opened.isEmpty());
    }

    void aFailedOpenIsAnsweredWithAnError() {
        toolkit::Engine engine;
        FakeFileHost host(engine.hostMessenger());
        OpenRecorder recorder;
        recorder.failWith = QStringLiteral("Cannot open the file.");
        ViewerFileBridge::listenForOpens(recorder.callback());

        const MethodResult reply = await(host.pushOpen({packagePath}));
        // The exception text from the callback becomes the error's message, and the paths were
        // still recorded because run stores them before it fails.
        QVERIFY(reply.isError());
        QCOMPARE(reply.error().message, QStringLiteral("Cannot open the file."));
        QCOMPARE(recorder.opened, QStringList{packagePath});
    }

    void aLaterListenerReplacesTheEarlierOne() {
        toolkit::Engine engine;
        FakeFileHost host(engine.hostMessenger());
        OpenRecorder first;
        OpenRecorder second;
        ViewerFileBridge::listenForOpens(first.callback());
        // The second registration replaces the first, so only second receives the push and first
        // records nothing.
        ViewerFileBridge::listenForOpens(second.callback());

        QCOMPARE(await(host.pushOpen({packagePath})), MethodResult());
        QCOMPARE(first.opened, QStringList());
        QCOMPARE(second.opened, QStringList{packagePath});
    }
};

QTEST_GUILESS_MAIN(TestViewerFiles)
#include "tst_viewer_files.moc"
