#include "toolkit/binary_messenger.h"

#include <QPointer>
#include <QtDebug>

#include <exception>
#include <memory>

namespace qvn::toolkit {

namespace {

// The event loop's last word on a failure that nothing else handled: it is
// reported on the debug output and the program goes on.
void runReportingFailures(const std::function<void()> &task) {
    try {
        task();
    } catch (const std::exception &e) {
        qWarning("Unhandled failure: %s", e.what());
    } catch (...) {
        qWarning("Unhandled failure of unknown type");
    }
}

} // namespace

// The shared state behind the reply function that a handler receives: it
// answers once, and answers "absent" when the last copy goes unanswered.
struct BinaryMessenger::ReplyState {
    ReplyState(BinaryMessenger *messenger, BinaryReply onReply)
        : messenger(messenger), onReply(std::move(onReply)) {}
    ReplyState(const ReplyState &) = delete;
    ReplyState &operator=(const ReplyState &) = delete;
    ~ReplyState() { answer(std::nullopt); }

    void answer(std::optional<QByteArray> reply) {
        if (answered)
            return;
        answered = true;
        if (!messenger || !onReply)
            return;
        messenger->post(
            [onReply = std::move(onReply), reply = std::move(reply)] { onReply(reply); });
    }

    QPointer<BinaryMessenger> messenger;
    BinaryReply onReply;
    bool answered = false;
};

void MessengerEndpoint::send(const QString &channel, const QByteArray &message,
                             BinaryReply onReply) {
    MessengerEndpoint *peer = m_peer;
    m_messenger->post([peer, channel, message, onReply = std::move(onReply)] {
        peer->deliver(channel, message, onReply);
    });
}

void MessengerEndpoint::setMessageHandler(const QString &channel, BinaryMessageHandler handler) {
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool MessengerEndpoint::hasMessageHandler(const QString &channel) const {
    return m_handlers.contains(channel);
}

void MessengerEndpoint::deliver(const QString &channel, const QByteArray &message,
                                const BinaryReply &onReply) {
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.cend()) {
        if (onReply)
            onReply(std::nullopt);
        return;
    }
    // A copy, so that the handler may replace or remove itself.
    const BinaryMessageHandler handler = *it;
    auto state = std::make_shared<BinaryMessenger::ReplyState>(m_messenger, onReply);
    handler(message, [state](std::optional<QByteArray> reply) { state->answer(std::move(reply)); });
}

BinaryMessenger::BinaryMessenger(QObject *parent) : QObject(parent) {
    m_host.m_peer = &m_app;
    m_app.m_peer = &m_host;
}

BinaryMessenger::~BinaryMessenger() {
    // Handlers may hold unanswered replies; dropping them now must not queue anything.
    m_closing = true;
    m_host.m_handlers.clear();
    m_app.m_handlers.clear();
}

void BinaryMessenger::post(std::function<void()> task) {
    if (m_closing)
        return;
    QMetaObject::invokeMethod(
        this, [task = std::move(task)] { runReportingFailures(task); }, Qt::QueuedConnection);
}

} // namespace qvn::toolkit
