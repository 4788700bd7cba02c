#pragma once

#include "toolkit/toolkit_export.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace qvn::toolkit {

class BinaryMessenger;

// Answers one message. An absent reply (std::nullopt) means that nothing
// handled the message. Only the first call counts.
using BinaryReply = std::function<void(std::optional<QByteArray> reply)>;

// Handles messages that arrive on one channel. It may call `reply` at once or
// keep it and call it later; if every copy of `reply` is dropped unanswered,
// the sender gets the absent reply.
using BinaryMessageHandler = std::function<void(const QByteArray &message, BinaryReply reply)>;

// One side (host or app) of a BinaryMessenger. Messages sent here go to the
// handlers of the other side.
class QVN_TOOLKIT_EXPORT MessengerEndpoint {
public:
    MessengerEndpoint(const MessengerEndpoint &) = delete;
    MessengerEndpoint &operator=(const MessengerEndpoint &) = delete;

    // Queues the message for the other side's handler of `channel` and returns
    // at once; the handler runs on a later turn of the event loop, never
    // inside this call. `onReply` (optional) gets the reply, also on a later
    // turn; it gets the absent reply when the other side has no handler.
    void send(const QString &channel, const QByteArray &message, BinaryReply onReply = {});

    // Installs the handler of `channel` on this side, replacing the earlier
    // one; an empty handler removes it. Applies to messages delivered from now on.
    void setMessageHandler(const QString &channel, BinaryMessageHandler handler);
    bool hasMessageHandler(const QString &channel) const;

private:
    friend class BinaryMessenger;
    explicit MessengerEndpoint(BinaryMessenger *messenger) : m_messenger(messenger) {}

    void deliver(const QString &channel, const QByteArray &message, const BinaryReply &onReply);

    BinaryMessenger *m_messenger;
    MessengerEndpoint *m_peer = nullptr;
    QHash<QString, BinaryMessageHandler> m_handlers;
};

// The message transport between the host program and the app side: one object
// with two endpoints. Everything happens on the thread that owns the
// messenger, on its event loop. Messages between the same two endpoints are
// delivered in the order they were sent. Messages and replies still queued
// when the messenger is destroyed are dropped.
class QVN_TOOLKIT_EXPORT BinaryMessenger : public QObject {
    Q_OBJECT
public:
    explicit BinaryMessenger(QObject *parent = nullptr);
    ~BinaryMessenger() override;

    MessengerEndpoint &hostEndpoint() { return m_host; }
    MessengerEndpoint &appEndpoint() { return m_app; }

private:
    friend class MessengerEndpoint;
    struct ReplyState;

    // Runs `task` on a later turn of this messenger's event loop.
    void post(std::function<void()> task);

    MessengerEndpoint m_host{this};
    MessengerEndpoint m_app{this};
    bool m_closing = false;
};

} // namespace qvn::toolkit
