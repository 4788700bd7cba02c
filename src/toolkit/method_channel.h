#pragma once

#include "toolkit/binary_messenger.h"
#include "toolkit/method_call.h"
#include "toolkit/method_result.h"
#include "toolkit/toolkit_export.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace qvn::toolkit {

// The answer object that a method-call handler receives: a handle, so copies
// (even const ones) answer the same call. Copies share one
// answer: the first of success, error, notImplemented or answer counts and
// later ones are ignored. If every copy is dropped unanswered, the caller gets
// the not-implemented answer.
class QVN_TOOLKIT_EXPORT MethodCallResult {
public:
    explicit MethodCallResult(BinaryReply reply);

    void success(const MethodValue &value = {}) const;
    void error(const QString &code, const QString &message = {},
               const MethodValue &details = {}) const;
    void notImplemented() const;
    void answer(const MethodResult &result) const;

    bool isAnswered() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Handles one incoming call; may answer at once or keep `result` and answer later.
using MethodCallHandler = std::function<void(const MethodCall &call, MethodCallResult result)>;
// Handles one incoming call as a coroutine; its result is the answer. A failure
// that escapes it is answered as an error with the code "error" and its text.
using AsyncMethodCallHandler = std::function<QCoro::Task<MethodResult>(MethodCall call)>;

// A named method channel over one messenger endpoint, with the standard
// method-call codec. A cheap value: the handler lives in the endpoint, not in
// this object, and a call in flight does not need this object any more.
class QVN_TOOLKIT_EXPORT MethodChannel {
public:
    // With no endpoint the channel uses, at each use, the app endpoint of the
    // current engine (Engine::defaultAppMessenger()).
    explicit MethodChannel(QString name, MessengerEndpoint *messenger = nullptr);

    const QString &name() const { return m_name; }

    // Sends the call and waits for the answer. Fails with CodecError if the
    // reply is malformed, and with std::logic_error if there is no endpoint.
    // The task starts at once, so a caller that does not care for the answer
    // may drop it.
    QCoro::Task<MethodResult> invokeMethod(QString method, MethodValue argument = {}) const;
    // Sends the call and lets its answer go: nothing waits, so nothing is left
    // behind when the other side never answers. Fails with std::logic_error if
    // there is no endpoint.
    void sendMethodCall(QString method, MethodValue argument = {}) const;

    // Installs the handler for calls from the other side, replacing the
    // earlier one; an empty handler removes it. Calls that cannot be decoded
    // are answered with an error whose code is "malformedCall".
    void setMethodCallHandler(MethodCallHandler handler) const;
    void setAsyncMethodCallHandler(AsyncMethodCallHandler handler) const;

private:
    MessengerEndpoint &endpoint() const;

    QString m_name;
    MessengerEndpoint *m_messenger;
};

} // namespace qvn::toolkit
