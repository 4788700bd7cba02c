/*
 * Carries method calls over a messenger endpoint. Outgoing calls are encoded with
 * StandardMethodCodec, sent, and awaited through ReplyAwaiter, and the reply is decoded back into
 * a MethodResult. Incoming messages reach a wrapper installed on the endpoint, which decodes the
 * call and hands the handler a MethodCallResult. An async handler is adapted into that form and
 * runs as a coroutine whose result, or failure, becomes the answer.
 */
#include "toolkit/method_channel.h"

#include "toolkit/engine.h"
#include "toolkit/standard_method_codec.h"

#include <QCoreApplication>

#include <coroutine>
#include <memory>
#include <stdexcept>
#include <utility>

namespace qvn::toolkit {

struct MethodCallResult::State {
    BinaryReply reply;
    bool answered = false;
};

MethodCallResult::MethodCallResult(BinaryReply reply)
    : m_state(std::make_shared<State>(State{std::move(reply)})) {}

void MethodCallResult::success(const MethodValue &value) const {
    answer(MethodResult::fromValue(value));
}

void MethodCallResult::error(const QString &code, const QString &message,
                             const MethodValue &details) const {
    answer(MethodResult::fromError(code, message, details));
}

void MethodCallResult::notImplemented() const {
    answer(MethodResult::notImplemented());
}

void MethodCallResult::answer(const MethodResult &result) const {
    // Copies share m_state, so the first answer through any copy sets the flag; for example, a
    // success after an error is dropped here.
    if (m_state->answered)
        return;
    m_state->answered = true;
    // With an empty reply function the call is still marked answered, but nothing is sent.
    if (m_state->reply)
        m_state->reply(StandardMethodCodec::encodeEnvelope(result));
}

bool MethodCallResult::isAnswered() const {
    return m_state->answered;
}

namespace {

// Suspends the calling coroutine until the endpoint delivers the reply. The
// endpoint never replies inside send, so resuming from the reply is safe. A
// messenger that goes away with the call in flight drops the reply function
// unanswered; the caller then resumes with no reply on a later turn of the
// event loop, once whatever tore the messenger down has finished.
class ReplyAwaiter {
public:
    ReplyAwaiter(MessengerEndpoint &endpoint, QString channel, QByteArray message)
        : m_endpoint(endpoint), m_channel(std::move(channel)), m_message(std::move(message)) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting) {
        // The reply function owns Pending through a shared pointer, so Pending's destructor runs
        // when the last copy of that function is dropped, whether it was called or not.
        auto pending = std::make_shared<Pending>(waiting, &m_reply);
        m_endpoint.send(m_channel, m_message, [pending](std::optional<QByteArray> reply) {
            pending->resume(std::move(reply));
        });
    }

    std::optional<QByteArray> await_resume() { return std::move(m_reply); }

private:
    class Pending {
    public:
        Pending(std::coroutine_handle<> waiting, std::optional<QByteArray> *slot)
            : m_waiting(waiting), m_slot(slot) {}
        Pending(const Pending &) = delete;
        Pending &operator=(const Pending &) = delete;
        ~Pending() {
            // A reply that was delivered already resumed the coroutine. Otherwise the coroutine is
            // resumed on a later turn through the application object, with m_reply still empty, so
            // the caller sees no reply.
            if (m_resumed)
                return;
            if (QCoreApplication *application = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    application, [waiting = m_waiting] { waiting.resume(); }, Qt::QueuedConnection);
        }

        void resume(std::optional<QByteArray> reply) {
            // Stops a second call of the reply function from resuming the same coroutine again.
            if (std::exchange(m_resumed, true))
                return;
            *m_slot = std::move(reply);
            m_waiting.resume();
        }

    private:
        std::coroutine_handle<> m_waiting;
        // Points at the awaiter's m_reply, which lives in the suspended coroutine's frame until
        // the coroutine resumes.
        std::optional<QByteArray> *m_slot;
        bool m_resumed = false;
    };

    MessengerEndpoint &m_endpoint;
    QString m_channel;
    QByteArray m_message;
    std::optional<QByteArray> m_reply;
};

QCoro::Task<> answerAsync(AsyncMethodCallHandler handler, MethodCall call,
                          MethodCallResult result) {
    try {
        // result is held by value in the coroutine frame, so the shared answer state stays alive
        // while the handler is suspended.
        result.answer(co_await handler(std::move(call)));
    } catch (const std::exception &e) {
        result.error(QStringLiteral("error"), QString::fromUtf8(e.what()));
    } catch (...) {
        result.error(QStringLiteral("error"), QStringLiteral("unknown failure"));
    }
}

} // namespace

MethodChannel::MethodChannel(QString name, MessengerEndpoint *messenger)
    : m_name(std::move(name)), m_messenger(messenger) {}

MessengerEndpoint &MethodChannel::endpoint() const {
    // Resolved at each use, so a channel without an endpoint follows whichever engine is current
    // at that moment.
    MessengerEndpoint *endpoint = m_messenger ? m_messenger : Engine::defaultAppMessenger();
    if (!endpoint)
        throw std::logic_error("method channel without a messenger: no engine exists");
    return *endpoint;
}

QCoro::Task<MethodResult> MethodChannel::invokeMethod(QString method, MethodValue argument) const {
    // Everything the call needs is taken before the first wait, so this
    // channel object may go away while the call is in flight.
    MessengerEndpoint &target = endpoint();
    QByteArray message =
        StandardMethodCodec::encodeMethodCall(MethodCall{std::move(method), std::move(argument)});
    const std::optional<QByteArray> reply =
        co_await ReplyAwaiter(target, m_name, std::move(message));
    // A missing reply arrives as std::nullopt and is passed to decodeEnvelope as it is.
    co_return StandardMethodCodec::decodeEnvelope(reply);
}

void MethodChannel::sendMethodCall(QString method, MethodValue argument) const {
    // Passes an empty reply function, so the other side's answer is discarded.
    endpoint().send(
        m_name,
        StandardMethodCodec::encodeMethodCall(MethodCall{std::move(method), std::move(argument)}),
        {});
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler) const {
    if (!handler) {
        endpoint().setMessageHandler(m_name, {});
        return;
    }
    endpoint().setMessageHandler(
        m_name, [handler = std::move(handler)](const QByteArray &message, BinaryReply reply) {
            MethodCallResult result(std::move(reply));
            MethodCall call;
            try {
                call = StandardMethodCodec::decodeMethodCall(message);
            } catch (const CodecError &e) {
                result.error(QStringLiteral("malformedCall"), QString::fromUtf8(e.what()));
                // The handler is never called for a message that fails to decode.
                return;
            }
            try {
                handler(call, result);
            } catch (const std::exception &e) {
                result.error(QStringLiteral("error"), QString::fromUtf8(e.what()));
            }
        });
}

void MethodChannel::setAsyncMethodCallHandler(AsyncMethodCallHandler handler) const {
    if (!handler) {
        setMethodCallHandler({});
        return;
    }
    setMethodCallHandler(
        [handler = std::move(handler)](const MethodCall &call, MethodCallResult result) {
            // The returned task is not kept. It starts at once and answers through its own copy of
            // result when it completes.
            answerAsync(handler, call, std::move(result));
        });
}

} // namespace qvn::toolkit
