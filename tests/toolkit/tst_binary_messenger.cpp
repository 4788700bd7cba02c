/*
 * Tests the in-process BinaryMessenger, whose app and host endpoints each deliver what they send
 * to the handler installed on the opposite endpoint. The checks fix its timing rules. Delivery and
 * replies happen on later event-loop turns, never inside send, and messages on one channel keep
 * their order. The handler used is the one installed at delivery time. Each send gets one reply
 * callback, which is absent when there is no handler, when the reply is dropped or when the
 * handler throws. Messages still queued when the messenger is destroyed are never answered.
 */
#include "toolkit/binary_messenger.h"

#include "support/posted_events.h"

#include <QtTest>

#include <memory>

using namespace qvn::toolkit;

namespace {

const QString channel = QStringLiteral("test/channel");

// What one send saw of its reply.
struct ReplyLog {
    // Counts reply callbacks, so a test can tell one answer apart from a repeated answer or from
    // none at all.
    int count = 0;
    // This is nullopt both before any reply and after an absent one, so tests check count
    // alongside it.
    std::optional<QByteArray> last;
};

// The shared_ptr is captured by value, so the log outlives the test's stack even if the messenger
// calls the callback late.
BinaryReply logTo(const std::shared_ptr<ReplyLog> &log) {
    return [log](std::optional<QByteArray> reply) {
        ++log->count;
        log->last = std::move(reply);
    };
}

// Replies with the message followed by "!", so "hi" is answered with "hi!". The optional counter
// lets a test see how many times each side's handler ran.
BinaryMessageHandler echo(int *calls = nullptr) {
    return [calls](const QByteArray &message, BinaryReply reply) {
        if (calls)
            ++*calls;
        reply(message + "!");
    };
}

} // namespace

class TestBinaryMessenger : public QObject {
    Q_OBJECT
private slots:
    void deliversOnALaterTurnAndRepliesOnAnother() {
        BinaryMessenger messenger;
        int handled = 0;
        auto log = std::make_shared<ReplyLog>();
        messenger.appEndpoint().setMessageHandler(
            channel, [&](const QByteArray &m, BinaryReply reply) {
                ++handled;
                reply(m + "!");
                QCOMPARE(log->count, 0); // a reply given at once still arrives later
            });
        messenger.hostEndpoint().send(channel, "hi", logTo(log));
        // send only queues the message: the handler has not run by the time send returns.
        QCOMPARE(handled, 0);
        QTRY_COMPARE(log->count, 1);
        QCOMPARE(handled, 1);
        QCOMPARE(log->last, QByteArray("hi!"));
    }

    void answersAbsentWithoutAHandler() {
        BinaryMessenger messenger;
        auto log = std::make_shared<ReplyLog>();
        messenger.appEndpoint().setMessageHandler(QStringLiteral("other"), echo());
        messenger.hostEndpoint().setMessageHandler(channel, echo()); // the sender's own side
        messenger.hostEndpoint().send(channel, "hi", logTo(log));
        // Even an absent reply is never given synchronously.
        QCOMPARE(log->count, 0);
        QTRY_COMPARE(log->count, 1);
        QCOMPARE(log->last, std::nullopt);
    }

    void routesEachSideToTheOther() {
        BinaryMessenger messenger;
        int appCalls = 0;
        int hostCalls = 0;
        messenger.appEndpoint().setMessageHandler(channel, echo(&appCalls));
        messenger.hostEndpoint().setMessageHandler(channel, echo(&hostCalls));
        auto fromHost = std::make_shared<ReplyLog>();
        auto fromApp = std::make_shared<ReplyLog>();
        messenger.hostEndpoint().send(channel, "a", logTo(fromHost));
        messenger.appEndpoint().send(channel, "b", logTo(fromApp));
        // Both endpoints use the same channel name without crossing: each reply comes from the
        // handler on the opposite endpoint.
        QTRY_VERIFY(fromHost->count == 1 && fromApp->count == 1);
        QCOMPARE(appCalls, 1);
        QCOMPARE(hostCalls, 1);
        QCOMPARE(fromHost->last, QByteArray("a!"));
        QCOMPARE(fromApp->last, QByteArray("b!"));
    }

    void keepsTheOrderOfMessages() {
        BinaryMessenger messenger;
        QByteArrayList received;
        messenger.appEndpoint().setMessageHandler(
            channel, [&](const QByteArray &m, BinaryReply) { received << m; });
        // These sends pass no reply callback, and the handler ignores its reply argument, so only
        // arrival order is checked.
        for (const char *m : {"1", "2", "3"})
            messenger.hostEndpoint().send(channel, m);
        QTRY_COMPARE(received, QByteArrayList({"1", "2", "3"}));
    }

    void usesTheHandlerInstalledAtDelivery() {
        BinaryMessenger messenger;
        auto log = std::make_shared<ReplyLog>();
        messenger.appEndpoint().setMessageHandler(channel, echo());
        messenger.hostEndpoint().send(channel, "x", logTo(log));
        // The handler is replaced after send but before the event loop runs, so the queued message
        // meets the new handler.
        messenger.appEndpoint().setMessageHandler(
            channel, [](const QByteArray &, BinaryReply reply) { reply(QByteArray("new")); });
        QTRY_COMPARE(log->count, 1);
        QCOMPARE(log->last, QByteArray("new"));

        // Installing an empty handler removes the channel's handler, and a later send is answered
        // with an absent reply.
        messenger.appEndpoint().setMessageHandler(channel, {});
        QVERIFY(!messenger.appEndpoint().hasMessageHandler(channel));
        messenger.hostEndpoint().send(channel, "x", logTo(log));
        QTRY_COMPARE(log->count, 2);
        QCOMPARE(log->last, std::nullopt);
    }

    void handlerMayReplyLater() {
        BinaryMessenger messenger;
        BinaryReply kept;
        messenger.appEndpoint().setMessageHandler(
            channel, [&](const QByteArray &, BinaryReply reply) { kept = std::move(reply); });
        auto log = std::make_shared<ReplyLog>();
        messenger.hostEndpoint().send(channel, "x", logTo(log));
        QTRY_VERIFY(kept);
        // Draining posted events first means that the check for no reply is not just a race with
        // the event loop.
        qvn::test::deliverPostedEvents();
        QCOMPARE(log->count, 0);
        kept(QByteArray("late"));
        kept(QByteArray("again")); // only the first answer counts
        QTRY_COMPARE(log->count, 1);
        // Draining again shows that the second call to kept queued nothing.
        qvn::test::deliverPostedEvents();
        QCOMPARE(log->count, 1);
        QCOMPARE(log->last, QByteArray("late"));
    }

    void aDroppedReplyAnswersAbsent() {
        BinaryMessenger messenger;
        // The handler lets its BinaryReply go out of scope without answering, and the test expects
        // that to count as an absent reply.
        messenger.appEndpoint().setMessageHandler(channel, [](const QByteArray &, BinaryReply) {});
        auto log = std::make_shared<ReplyLog>();
        messenger.hostEndpoint().send(channel, "x", logTo(log));
        QTRY_COMPARE(log->count, 1);
        QCOMPARE(log->last, std::nullopt);
    }

    void aFailingHandlerIsReportedAndAnswersAbsent() {
        BinaryMessenger messenger;
        messenger.appEndpoint().setMessageHandler(
            channel, [](const QByteArray &, BinaryReply) { throw std::runtime_error("boom"); });
        auto log = std::make_shared<ReplyLog>();
        // The exception text is logged as a warning. ignoreMessage requires that warning to appear
        // and keeps it out of the test output.
        QTest::ignoreMessage(QtWarningMsg, "Unhandled failure: boom");
        messenger.hostEndpoint().send(channel, "x", logTo(log));
        QTRY_COMPARE(log->count, 1);
        QCOMPARE(log->last, std::nullopt);
    }

    void dropsWhatIsQueuedWhenDestroyed() {
        auto log = std::make_shared<ReplyLog>();
        BinaryReply kept;
        {
            BinaryMessenger messenger;
            messenger.appEndpoint().setMessageHandler(
                channel, [&](const QByteArray &, BinaryReply reply) { kept = std::move(reply); });
            // The first message is delivered and its reply is kept, while y is still queued when
            // the messenger is destroyed at the closing brace.
            messenger.hostEndpoint().send(channel, "x", logTo(log));
            QTRY_VERIFY(kept);
            messenger.hostEndpoint().send(channel, "y", logTo(log));
        }
        // Answering through a reply that outlived its messenger, and then destroying that reply,
        // must reach logTo for neither message.
        kept(QByteArray("after"));
        kept = {};
        qvn::test::deliverPostedEvents();
        QCOMPARE(log->count, 0);
    }
};

QTEST_GUILESS_MAIN(TestBinaryMessenger)
#include "tst_binary_messenger.moc"
