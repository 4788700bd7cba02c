/*
 * Tests MethodChannel, which carries named method calls and their results over one BinaryMessenger
 * endpoint per side. Each call is started through start, which runs the awaited invokeMethod task
 * in a capture coroutine. That coroutine records the result, or the exception, in a heap Outcome
 * that the test polls with QTRY. The cases cover every reply kind, late and duplicate answers,
 * missing handlers, and handlers that throw or run asynchronously. They also cover malformed bytes
 * in either direction, a channel object destroyed before its call ends, and a messenger destroyed
 * mid-call, which ends the call as not implemented.
 */
#include "toolkit/method_channel.h"
#include "toolkit/method_printing.h"
#include "toolkit/standard_method_codec.h"

#include "support/posted_events.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace qvn::toolkit;

namespace {

const QString name = QStringLiteral("test/files");

// The outcome of one awaited call. It lives on the heap so that a call that
// outlives a failed test does not write into a dead stack frame.
struct Outcome {
    // Set only after result or failure has been written, so a test that sees done reads a finished
    // outcome.
    bool done = false;
    MethodResult result;
    // Empty unless the awaited call threw, in which case it holds the exception's what() text.
    QString failure;
};

// Catches std::exception so that a failing call becomes data the test can compare, instead of an
// exception escaping a coroutine nobody awaits.
QCoro::Task<> capture(QCoro::Task<MethodResult> call, std::shared_ptr<Outcome> outcome) {
    try {
        outcome->result = co_await std::move(call);
    } catch (const std::exception &e) {
        outcome->failure = QString::fromUtf8(e.what());
    }
    outcome->done = true;
}

std::shared_ptr<Outcome> start(QCoro::Task<MethodResult> call) {
    auto outcome = std::make_shared<Outcome>();
    // The task that capture returns is discarded. The test relies on the coroutine running to its
    // end on its own, writing only through the shared Outcome.
    capture(std::move(call), outcome);
    return outcome;
}

} // namespace

class TestMethodChannel : public QObject {
    Q_OBJECT
private slots:
    void answersEveryKindOfReply_data() {
        QTest::addColumn<MethodResult>("answer");
        // There is one row for each reply kind, and the error row also carries text details.
        QTest::newRow("none") << MethodResult::fromValue({});
        QTest::newRow("text") << MethodResult::fromValue(QStringLiteral("/tmp/p.qvnproof"));
        QTest::newRow("error") << MethodResult::fromError(
            QStringLiteral("denied"), QStringLiteral("No."), QStringLiteral("why"));
        QTest::newRow("not implemented") << MethodResult::notImplemented();
    }
    void answersEveryKindOfReply() {
        QFETCH(MethodResult, answer);
        BinaryMessenger messenger;
        MethodCall seen;
        MethodChannel(name, &messenger.hostEndpoint())
            .setMethodCallHandler([&](const MethodCall &call, MethodCallResult result) {
                seen = call;
                // answer forwards the given MethodResult unchanged, notImplemented included, so
                // each row must arrive exactly as it was given.
                result.answer(answer);
            });
        const TextMap argument{{QStringLiteral("suggestedName"), QStringLiteral("a.jpg")}};
        auto outcome = start(MethodChannel(name, &messenger.appEndpoint())
                                 .invokeMethod(QStringLiteral("chooseSavePath"), argument));
        // The call is not done straight after start, because delivery and reply each need a later
        // event-loop turn.
        QVERIFY(!outcome->done);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->failure, QString());
        QCOMPARE(outcome->result, answer);
        // The handler must see the same method name and map argument that the caller sent.
        QCOMPARE(seen, (MethodCall{QStringLiteral("chooseSavePath"), argument}));
    }

    void noHandlerIsNotImplemented() {
        BinaryMessenger messenger;
        auto outcome = start(MethodChannel(name, &messenger.appEndpoint())
                                 .invokeMethod(QStringLiteral("pendingOpenPath")));
        QTRY_VERIFY(outcome->done);
        // With no handler on the host side, the absent reply decodes to notImplemented rather than
        // to an error or a failure.
        QVERIFY(outcome->result.isNotImplemented());
    }

    void handlerMayAnswerLater() {
        BinaryMessenger messenger;
        MethodChannel(name, &messenger.hostEndpoint())
            .setMethodCallHandler([](const MethodCall &, MethodCallResult result) {
                // The MethodCallResult is copied into the timer lambda, so an answer given after
                // the handler returned still reaches the caller.
                QTimer::singleShot(30, [result] { result.success(QStringLiteral("late")); });
            });
        auto outcome = start(MethodChannel(name, &messenger.appEndpoint())
                                 .invokeMethod(QStringLiteral("pickProofPackage")));
        // Draining posted events delivers the call but does not wait for the 30 ms timer, so the
        // call must still be open.
        qvn::test::deliverPostedEvents();
        QVERIFY(!outcome->done);
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->result, MethodResult::fromValue(QStringLiteral("late")));
    }

    void onlyTheFirstAnswerCounts() {
        BinaryMessenger messenger;
        MethodChannel(name, &messenger.hostEndpoint())
            .setMethodCallHandler([](const MethodCall &, MethodCallResult result) {
                QVERIFY(!result.isAnswered());
                // success answers the call, the error after it is ignored, and isAnswered then
                // stays true.
                result.success(QStringLiteral("first"));
                result.error(QStringLiteral("second"));
                QVERIFY(result.isAnswered());
            });
        auto outcome =
            start(MethodChannel(name, &messenger.appEndpoint()).invokeMethod(QStringLiteral("m")));
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->result, MethodResult::fromValue(QStringLiteral("first")));
    }

    void anUnansweredCallIsNotImplemented() {
        BinaryMessenger messenger;
        MethodChannel(name, &messenger.hostEndpoint())
            .setMethodCallHandler([](const MethodCall &, MethodCallResult) {});
        auto outcome =
            start(MethodChannel(name, &messenger.appEndpoint()).invokeMethod(QStringLiteral("m")));
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->result.isNotImplemented());
    }

    void asyncHandlerAnswersWithItsResultOrFailure() {
        BinaryMessenger messenger;
        // This handler is installed on the app side and called from the host, so the other
        // direction is exercised too.
        MethodChannel(name, &messenger.appEndpoint())
            .setAsyncMethodCallHandler([](MethodCall call) -> QCoro::Task<MethodResult> {
                // Sleeping first keeps both calls in flight at the same time before either one
                // answers.
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                if (call.method == QLatin1String("fail"))
                    throw std::runtime_error("open failed");
                co_return MethodResult::fromValue(call.argument);
            });
        const MethodChannel host(name, &messenger.hostEndpoint());
        auto ok = start(host.invokeMethod(QStringLiteral("openProofPath"), QStringLiteral("/p")));
        auto failed = start(host.invokeMethod(QStringLiteral("fail")));
        QTRY_VERIFY(ok->done && failed->done);
        QCOMPARE(ok->result, MethodResult::fromValue(QStringLiteral("/p")));
        // A thrown exception becomes an error whose code is "error" and whose message is the
        // what() text, and it has no details.
        QCOMPARE(failed->result,
                 MethodResult::fromError(QStringLiteral("error"), QStringLiteral("open failed")));
    }

    void aFailingHandlerAnswersWithAnError() {
        BinaryMessenger messenger;
        MethodChannel(name, &messenger.hostEndpoint())
            .setMethodCallHandler(
                [](const MethodCall &, MethodCallResult) { throw std::runtime_error("broken"); });
        auto outcome =
            start(MethodChannel(name, &messenger.appEndpoint()).invokeMethod(QStringLiteral("m")));
        QTRY_VERIFY(outcome->done);
        // A synchronous handler that throws is mapped the same way as an asynchronous one.
        QCOMPARE(outcome->result,
                 MethodResult::fromError(QStringLiteral("error"), QStringLiteral("broken")));
    }

    void aMalformedCallIsAnsweredWithAnError() {
        BinaryMessenger messenger;
        bool called = false;
        MethodChannel(name, &messenger.hostEndpoint())
            .setMethodCallHandler([&](const MethodCall &, MethodCallResult) { called = true; });
        std::optional<MethodResult> answer;
        // These raw bytes go straight through the messenger and skip the channel's encoder, so the
        // host decodes something that is not a valid call.
        messenger.appEndpoint().send(name, QByteArray::fromHex("ffffffff"),
                                     [&](std::optional<QByteArray> reply) {
                                         answer = StandardMethodCodec::decodeEnvelope(reply);
                                     });
        QTRY_VERIFY(answer.has_value());
        // The handler never runs, and the caller still gets a decodable error reply with code
        // malformedCall.
        QVERIFY(!called);
        QCOMPARE(answer->error().code, QStringLiteral("malformedCall"));
    }

    void aMalformedReplyFailsTheCall() {
        BinaryMessenger messenger;
        messenger.hostEndpoint().setMessageHandler(
            name, [](const QByteArray &, BinaryReply reply) { reply(QByteArray::fromHex("07")); });
        auto outcome =
            start(MethodChannel(name, &messenger.appEndpoint()).invokeMethod(QStringLiteral("m")));
        QTRY_VERIFY(outcome->done);
        // A reply that cannot be decoded makes the awaited call throw, and capture records that as
        // a failure.
        QVERIFY(!outcome->failure.isEmpty());
    }

    void aCallOutlivesItsChannelObject() {
        BinaryMessenger messenger;
        MethodChannel(name, &messenger.hostEndpoint())
            .setMethodCallHandler([](const MethodCall &call, MethodCallResult result) {
                result.success(call.method);
            });
        std::shared_ptr<Outcome> outcome;
        {
            const MethodChannel channel(name, &messenger.appEndpoint());
            // The channel object is destroyed at the brace while its call is still pending, yet
            // the call still completes.
            outcome = start(channel.invokeMethod(QStringLiteral("ping")));
        }
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->result, MethodResult::fromValue(QStringLiteral("ping")));
    }

    // The caller is not left waiting for good, and its coroutine ends and
    // frees itself, when the messenger goes away before the call is answered.
    void aCallEndsWhenItsMessengerGoesAway_data() {
        QTest::addColumn<bool>("delivered");
        QTest::newRow("not yet delivered") << false;
        QTest::newRow("delivered, not answered") << true;
    }
    void aCallEndsWhenItsMessengerGoesAway() {
        QFETCH(bool, delivered);
        // The messenger is on the heap so the test can destroy it in the middle of the call.
        auto messenger = std::make_unique<BinaryMessenger>();
        bool arrived = false;
        MethodChannel(name, &messenger->hostEndpoint())
            .setMethodCallHandler([&arrived](const MethodCall &, MethodCallResult result) {
                arrived = true;
                // Held past the messenger's end: answering then reaches no one.
                QTimer::singleShot(200, [result] { result.success(); });
            });
        auto outcome =
            start(MethodChannel(name, &messenger->appEndpoint()).invokeMethod(QStringLiteral("m")));
        if (delivered)
            QTRY_VERIFY(arrived);
        // Destroying the messenger either drops the call that is still queued or strands the one
        // the handler is holding, depending on the row.
        messenger.reset();
        // The call does not end inside reset. It ends on a later turn and reads as notImplemented.
        QVERIFY(!outcome->done);
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->result.isNotImplemented());
    }

    void aSentCallReachesTheHandlerAndWaitsForNothing() {
        BinaryMessenger messenger;
        QStringList received;
        MethodChannel(name, &messenger.hostEndpoint())
            .setMethodCallHandler([&received](const MethodCall &call, MethodCallResult result) {
                received.append(call.method + QLatin1Char(':') + call.argument.text().value_or(""));
                result.success();
            });
        MethodChannel(name, &messenger.appEndpoint())
            .sendMethodCall(QStringLiteral("open"), QStringLiteral("/a"));
        // This call goes to a channel that has no handler, and it must not disturb the delivery of
        // the other call.
        MethodChannel(QStringLiteral("test/nobody"), &messenger.appEndpoint())
            .sendMethodCall(QStringLiteral("open"));
        QTRY_COMPARE(received, QStringList{QStringLiteral("open:/a")});
    }

    void removingTheHandlerLeavesNoHandler() {
        BinaryMessenger messenger;
        const MethodChannel host(name, &messenger.hostEndpoint());
        host.setMethodCallHandler([](const MethodCall &, MethodCallResult r) { r.success(); });
        // Installing an empty handler removes the previous handler.
        host.setMethodCallHandler({});
        auto outcome =
            start(MethodChannel(name, &messenger.appEndpoint()).invokeMethod(QStringLiteral("m")));
        QTRY_VERIFY(outcome->done);
        QVERIFY(outcome->result.isNotImplemented());
    }
};

QTEST_GUILESS_MAIN(TestMethodChannel)
#include "tst_method_channel.moc"
