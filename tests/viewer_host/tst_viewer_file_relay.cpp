/*
 * Tests ViewerFileRelay, which queues paths opened before an app attaches, pushes them over a
 * method channel once attached, and answers the app's calls for queued paths and for file dialogs.
 * AppSide stands in for the app on the messenger's app endpoint and records each openProofPaths
 * push. Its call waits for the answer, while start returns at once with a holder whose done and
 * value a test can check while a dialog is still open. handleNow reaches the relay's handler
 * directly, and FakeDialogs records each dialog request and lets the test answer it.
 */
#include "viewer_file_relay.h"

#include "support/coro_wait.h"
#include "support/posted_events.h"
#include "toolkit/method_channel.h"
#include "toolkit/method_printing.h"
#include "toolkit/standard_method_codec.h"
#include "viewer_host/fake_dialogs.h"

#include <QtTest>

using namespace qvn;
using namespace qvn::host;
using namespace qvn::test;
using toolkit::MethodCall;
using toolkit::MethodCallResult;
using toolkit::MethodChannel;
using toolkit::MethodResult;
using toolkit::MethodValue;
using toolkit::TextMap;

namespace {

const QString channel = QString::fromLatin1(ViewerFileRelay::channelName);

// The app's end of the files channel: records the host's pushes and answers none.
struct AppSide {
    // The handler answers every push with success and keeps the call, so tests can compare the
    // pushes with openCall values.
    explicit AppSide(toolkit::BinaryMessenger &messenger) : endpoint(messenger.appEndpoint()) {
        MethodChannel(channel, &endpoint)
            .setMethodCallHandler([this](const MethodCall &call, MethodCallResult result) {
                pushes.append(call);
                result.success();
            });
    }
    // call suits answers that come at once; start suits dialog calls, whose reply must be checked
    // as still pending before the fake dialog answers.
    MethodResult call(const QString &method, const MethodValue &argument = {}) {
        return await(MethodChannel(channel, &endpoint).invokeMethod(method, argument));
    }
    std::shared_ptr<Settled<MethodResult>> start(const QString &method,
                                                 const MethodValue &argument = {}) {
        return launch(MethodChannel(channel, &endpoint).invokeMethod(method, argument));
    }
    toolkit::MessengerEndpoint &endpoint;
    QList<MethodCall> pushes;
};

// The push the relay is expected to send for a batch: method openProofPaths with the whole list as
// its one argument.
MethodCall openCall(const QStringList &paths) {
    return {QStringLiteral("openProofPaths"), MethodValue(paths)};
}

// Calls the relay's handler directly and returns its answer (for states that
// the channel cannot reach, such as paths still queued).
MethodResult handleNow(ViewerFileRelay &relay, const MethodCall &call) {
    // The reply is read only if the handler answers before handle returns; otherwise the value_or
    // fallback yields an error named unanswered.
    std::optional<MethodResult> answer;
    // The callback receives the encoded reply envelope and decodes it back into a MethodResult, so
    // tests can compare results directly.
    relay.handle(call, MethodCallResult([&answer](std::optional<QByteArray> reply) {
                     answer = toolkit::StandardMethodCodec::decodeEnvelope(reply);
                 }));
    return answer.value_or(MethodResult::fromError(QStringLiteral("unanswered")));
}

} // namespace

class TestViewerFileRelay : public QObject {
    Q_OBJECT
private slots:
    void attachPushesQueuedPathsAsOneBatch() {
        toolkit::BinaryMessenger messenger;
        AppSide app(messenger);
        ViewerFileRelay relay(std::make_unique<FakeDialogs>());
        const QStringList paths = {QStringLiteral("/p/one.qvnproof"),
                                   QStringLiteral("/p/two.qvnproof"),
                                   QStringLiteral("/p/three.txt")};
        // Three opens, the last one empty, should leave one combined queue in order: 2 + 1 + 0 = 3
        // paths.
        relay.open(paths.mid(0, 2));
        relay.open(paths.mid(2));
        relay.open({});
        QCOMPARE(relay.pending(), paths);
        QVERIFY(!relay.isAttached());
        // Delivering posted events first shows that nothing is pushed while detached, not merely
        // that a push has not happened yet.
        deliverPostedEvents();
        QVERIFY(app.pushes.isEmpty());

        relay.attach(messenger.hostEndpoint());
        QVERIFY(relay.pending().isEmpty());
        // The whole queue arrives as one push of all three paths, not as one push per earlier
        // open.
        QTRY_COMPARE(app.pushes, QList<MethodCall>{openCall(paths)});

        // Attached: pushed at once, not queued; an empty batch is no push.
        relay.open({QStringLiteral("/p/four.qvnproof")});
        relay.open({});
        QVERIFY(relay.pending().isEmpty());
        // Two pushes in total: the batch and /p/four; the empty open adds none.
        QTRY_COMPARE(app.pushes.size(), 2);
        QCOMPARE(app.pushes.last(), openCall({QStringLiteral("/p/four.qvnproof")}));
    }

    void pushesDoNotWaitForTheApp() {
        toolkit::BinaryMessenger messenger; // no app handler at all
        ViewerFileRelay relay(std::make_unique<FakeDialogs>());
        relay.attach(messenger.hostEndpoint());
        relay.open({QStringLiteral("/p/lost.qvnproof")});
        // With no handler on the app side, the push gets no answer, yet the path still leaves the
        // queue and nothing blocks.
        deliverPostedEvents();
        QVERIFY(relay.pending().isEmpty());
    }

    void pendingOpenPathsHandsOutEverythingOnceThenNone() {
        ViewerFileRelay relay(std::make_unique<FakeDialogs>());
        relay.open({QStringLiteral("/p/older.qvnproof")});
        relay.open({QStringLiteral("/p/newer.qvnproof")});
        const MethodCall pending{QStringLiteral("pendingOpenPaths"), {}};
        // The first request drains the queue in arrival order; the second finds it empty and gets
        // the default MethodResult, the same answer a cancelled dialog gives.
        QCOMPARE(handleNow(relay, pending),
                 MethodResult::fromValue(QStringList{QStringLiteral("/p/older.qvnproof"),
                                                     QStringLiteral("/p/newer.qvnproof")}));
        QCOMPARE(handleNow(relay, pending), MethodResult());
    }

    void pendingOpenPathsOverTheChannelIsNoneOnceAttached() {
        toolkit::BinaryMessenger messenger;
        AppSide app(messenger);
        ViewerFileRelay relay(std::make_unique<FakeDialogs>());
        relay.open({QStringLiteral("/p/queued.qvnproof")});
        relay.attach(messenger.hostEndpoint());
        // Attaching already pushed the queued path, so asking over the channel afterwards gets the
        // default result and the path is not handed out twice.
        QCOMPARE(app.call(QStringLiteral("pendingOpenPaths")), MethodResult());
        QCOMPARE(app.pushes, QList<MethodCall>{openCall({QStringLiteral("/p/queued.qvnproof")})});
    }

    void chooseSavePathStartsWithTheSuggestedName_data() {
        QTest::addColumn<MethodValue>("argument");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("mime");
        const QString key = QStringLiteral("suggestedName");
        const QString mime = QStringLiteral("mime");
        QTest::newRow("map with the name")
            << MethodValue(TextMap{{key, QStringLiteral("harbour_at_dawn.jpg")}})
            << QStringLiteral("harbour_at_dawn.jpg") << QString();
        QTest::newRow("name and type")
            << MethodValue(TextMap{{key, QStringLiteral("harbour_at_dawn.jpg")},
                                   {mime, QStringLiteral("image/jpeg")}})
            << QStringLiteral("harbour_at_dawn.jpg") << QStringLiteral("image/jpeg");
        // An empty name is kept as given. In the rows below, any argument other than a map holding
        // suggestedName falls back to verified-media.bin.
        QTest::newRow("empty name counts")
            << MethodValue(TextMap{{key, QString()}}) << QString() << QString();
        QTest::newRow("other keys as well")
            << MethodValue(TextMap{{QStringLiteral("a"), QStringLiteral("x")},
                                   {key, QStringLiteral("clip.mp4")}})
            << QStringLiteral("clip.mp4") << QString();
        QTest::newRow("no argument")
            << MethodValue() << QStringLiteral("verified-media.bin") << QString();
        QTest::newRow("a text, not a map") << MethodValue(QStringLiteral("name.jpg"))
                                           << QStringLiteral("verified-media.bin") << QString();
        // The key must match exactly: suggested_name is not read.
        QTest::newRow("map without the key")
            << MethodValue(TextMap{{QStringLiteral("suggested_name"), QStringLiteral("name.jpg")}})
            << QStringLiteral("verified-media.bin") << QString();
        QTest::newRow("empty map")
            << MethodValue(TextMap{}) << QStringLiteral("verified-media.bin") << QString();
    }
    void chooseSavePathStartsWithTheSuggestedName() {
        QFETCH(MethodValue, argument);
        QFETCH(QString, expected);
        QFETCH(QString, mime);
        toolkit::BinaryMessenger messenger;
        AppSide app(messenger);
        auto dialogs = std::make_unique<FakeDialogs>();
        FakeDialogs &fake = *dialogs;
        ViewerFileRelay relay(std::move(dialogs));
        relay.attach(messenger.hostEndpoint());

        auto reply = app.start(QStringLiteral("chooseSavePath"), argument);
        QTRY_COMPARE(fake.requests.size(), 1);
        QCOMPARE(fake.requests[0].kind, QStringLiteral("save"));
        QCOMPARE(fake.requests[0].suggestedName, expected);
        QCOMPARE(fake.requests[0].mime, mime);
        // Posted events are delivered before the check, so done staying false means the open
        // dialog holds the reply back, not an undelivered event.
        deliverPostedEvents();
        QVERIFY(!reply->done); // the reply waits for the dialog

        fake.answer(QStringLiteral("/home/ada/Saved/harbour.jpg"));
        QTRY_VERIFY(reply->done);
        QCOMPARE(*reply->value,
                 MethodResult::fromValue(QStringLiteral("/home/ada/Saved/harbour.jpg")));
        QVERIFY(relay.scoped().isEmpty()); // no sandbox access on this system
    }

    void dialogsReplyPathOrNone_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<QString>>("chosen");
        const QString path = QStringLiteral("/home/ada/harbour.qvnproof");
        QTest::newRow("pick, chosen") << "pickProofPackage"
                                      << "pick" << std::optional<QString>(path);
        QTest::newRow("pick, cancelled") << "pickProofPackage"
                                         << "pick" << std::optional<QString>();
        QTest::newRow("save, cancelled") << "chooseSavePath"
                                         << "save" << std::optional<QString>();
        QTest::newRow("any file, chosen")
            << "pickFile"
            << "pickFile" << std::optional<QString>(QStringLiteral("/home/ada/harbour.jpg"));
        QTest::newRow("any file, cancelled") << "pickFile"
                                             << "pickFile" << std::optional<QString>();
    }
    void dialogsReplyPathOrNone() {
        QFETCH(QString, method);
        QFETCH(QString, kind);
        QFETCH(std::optional<QString>, chosen);
        toolkit::BinaryMessenger messenger;
        AppSide app(messenger);
        auto dialogs = std::make_unique<FakeDialogs>();
        FakeDialogs &fake = *dialogs;
        ViewerFileRelay relay(std::move(dialogs));
        relay.attach(messenger.hostEndpoint());

        // A text argument is passed so each row shows that a non-map argument still opens the
        // dialog.
        auto reply = app.start(method, QStringLiteral("ignored argument"));
        QTRY_COMPARE(fake.requests.size(), 1);
        QCOMPARE(fake.requests[0].kind, kind);
        fake.answer(chosen);
        QTRY_VERIFY(reply->done);
        // A chosen path comes back as its text; a cancel comes back as the default result.
        QCOMPARE(*reply->value, chosen ? MethodResult::fromValue(*chosen) : MethodResult());
    }

    void twoDialogsMayBeOpenAtOnce() {
        toolkit::BinaryMessenger messenger;
        AppSide app(messenger);
        auto dialogs = std::make_unique<FakeDialogs>();
        FakeDialogs &fake = *dialogs;
        ViewerFileRelay relay(std::move(dialogs));
        relay.attach(messenger.hostEndpoint());
        auto first = app.start(QStringLiteral("pickProofPackage"));
        auto second = app.start(QStringLiteral("pickProofPackage"));
        // Both requests reach the dialogs before either is answered, so the relay does not make
        // one dialog wait for another.
        QTRY_COMPARE(fake.requests.size(), 2);
        // The test expects the first answer to settle the first call and the second answer the
        // second call.
        fake.answer(QStringLiteral("/a.qvnproof"));
        fake.answer(std::nullopt);
        QTRY_VERIFY(first->done && second->done);
        QCOMPARE(*first->value, MethodResult::fromValue(QStringLiteral("/a.qvnproof")));
        QCOMPARE(*second->value, MethodResult());
    }

    void otherMethodsAreNotImplemented_data() {
        QTest::addColumn<QString>("method");
        QTest::newRow("misspelt") << "pickProofPackages";
        QTest::newRow("other case") << "PendingOpenPaths";
        QTest::newRow("the former single-path call") << "pendingOpenPath";
        QTest::newRow("the app's own method") << "openProofPaths";
        // Method names are matched exactly: a plural, a case change, an older singular name, the
        // app's own push method and the empty name are all refused.
        QTest::newRow("empty") << "";
    }
    void otherMethodsAreNotImplemented() {
        QFETCH(QString, method);
        toolkit::BinaryMessenger messenger;
        AppSide app(messenger);
        auto dialogs = std::make_unique<FakeDialogs>();
        FakeDialogs &fake = *dialogs;
        ViewerFileRelay relay(std::move(dialogs));
        relay.open({QStringLiteral("/p/kept.qvnproof")});
        // Asked directly while a path is queued, an unknown method gets notImplemented and leaves
        // the queue untouched, as the single push after attaching shows.
        QCOMPARE(handleNow(relay, {method, QStringLiteral("/x.qvnproof")}),
                 MethodResult::notImplemented());
        relay.attach(messenger.hostEndpoint());
        QCOMPARE(app.call(method), MethodResult::notImplemented());
        // No dialog was opened, and the only push is the queued path's batch.
        QVERIFY(fake.requests.isEmpty());
        QCOMPARE(app.pushes.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestViewerFileRelay)
#include "tst_viewer_file_relay.moc"
