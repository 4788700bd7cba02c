/*
 * Tests Engine, which runs one coroutine entry on a later event-loop turn, emits finished when the
 * entry ends, and throws std::logic_error if run is called again afterwards. While an Engine
 * exists it is Engine::current(), and its app messenger is the default for a MethodChannel built
 * without a messenger. Code inside the entry therefore talks in both directions to handlers
 * installed on the host messenger. An entry that throws is logged and still finishes. Using a
 * channel when no Engine exists throws std::logic_error.
 */
#include "toolkit/engine.h"
#include "toolkit/method_channel.h"
#include "toolkit/method_printing.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace qvn::toolkit;

namespace {

const QString name = QStringLiteral("test/files");

} // namespace

class TestEngine : public QObject {
    Q_OBJECT
private slots:
    void runsTheEntryOnALaterTurn() {
        Engine engine;
        QSignalSpy finished(&engine, &Engine::finished);
        bool entered = false;
        engine.run([&]() -> QCoro::Task<> {
            entered = true;
            co_return;
        });
        QVERIFY(!entered);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(entered);
        QVERIFY(engine.isFinished());
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 engine.run([]() -> QCoro::Task<> { co_return; }));
    }

    // The entry's default channel talks to whatever the host installed on
    // the host endpoint, in either direction.
    void connectsTheEntryToTheHost() {
        Engine engine;
        // Constructing the engine makes it current, and its app messenger becomes the default that
        // MethodChannel(name) uses below.
        QCOMPARE(Engine::current(), &engine);
        QCOMPARE(Engine::defaultAppMessenger(), &engine.appMessenger());
        MethodChannel(name, &engine.hostMessenger())
            .setMethodCallHandler([](const MethodCall &call, MethodCallResult result) {
                result.success(call.method == QLatin1String("pendingOpenPath")
                                   ? MethodValue(QStringLiteral("/queued.qvnproof"))
                                   : MethodValue());
            });
        // Both results are held in shared_ptrs captured by value, so the coroutine's writes stay
        // valid whichever side finishes first.
        auto pending = std::make_shared<MethodResult>();
        auto pushed = std::make_shared<QString>();
        engine.run([pending, pushed]() -> QCoro::Task<> {
            const MethodChannel channel(name);
            channel.setMethodCallHandler([pushed](const MethodCall &call, MethodCallResult result) {
                *pushed = call.argument.text().value_or(QString());
                result.success();
            });
            *pending = co_await channel.invokeMethod(QStringLiteral("pendingOpenPath"));
        });
        QTRY_VERIFY(engine.isFinished());
        QCOMPARE(*pending, MethodResult::fromValue(QStringLiteral("/queued.qvnproof")));

        // A host-side channel with the same name reaches the handler that the entry installed,
        // even though the entry coroutine has already finished.
        MethodChannel(name, &engine.hostMessenger())
            .invokeMethod(QStringLiteral("openProofPath"), QStringLiteral("/pushed.qvnproof"));
        QTRY_COMPARE(*pushed, QStringLiteral("/pushed.qvnproof"));
    }

    void reportsAFailingEntry() {
        Engine engine;
        QSignalSpy finished(&engine, &Engine::finished);
        QTest::ignoreMessage(QtWarningMsg, "Unhandled failure: no restorer");
        engine.run([]() -> QCoro::Task<> {
            throw std::runtime_error("no restorer");
            // This unreachable co_return is what makes the lambda a coroutine, so the throw
            // surfaces from the task rather than from the call to run.
            co_return;
        });
        QTRY_COMPARE(finished.count(), 1);
    }

    void aChannelWithoutAnEngineFails() {
        // Each earlier test's Engine was a local that is now destroyed, so no engine is current at
        // this point.
        QCOMPARE(Engine::current(), nullptr);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, MethodChannel(name).setMethodCallHandler({}));
    }
};

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
