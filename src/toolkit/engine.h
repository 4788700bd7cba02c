#pragma once

#include "toolkit/binary_messenger.h"
#include "toolkit/toolkit_export.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

namespace qvn::toolkit {

// What the host creates to run the app side: it owns the messenger between
// the two, gives the host its endpoint and runs the app's entry on the event
// loop. The most recently created engine that still exists is the current one;
// method channels made without an endpoint use its app endpoint.
class QVN_TOOLKIT_EXPORT Engine : public QObject {
    Q_OBJECT
public:
    using Entry = std::function<QCoro::Task<>()>;

    explicit Engine(QObject *parent = nullptr);
    ~Engine() override;

    BinaryMessenger &messenger() { return m_messenger; }
    MessengerEndpoint &hostMessenger() { return m_messenger.hostEndpoint(); }
    MessengerEndpoint &appMessenger() { return m_messenger.appEndpoint(); }

    // Starts `entry` on a later turn of the event loop (never inside this
    // call). Once per engine; a second call throws std::logic_error. A failure
    // that escapes the entry is reported on the debug output.
    void run(Entry entry);
    bool isFinished() const { return m_finished; }

    static Engine *current();
    static MessengerEndpoint *defaultAppMessenger();

signals:
    // The entry has returned or failed.
    void finished();

private:
    void markFinished();

    BinaryMessenger m_messenger;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace qvn::toolkit
