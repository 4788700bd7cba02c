#pragma once

#include "toolkit/binary_messenger.h"
#include "toolkit/method_call.h"
#include "toolkit/method_result.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QStringList>

namespace qvn::test {

// The host end of the files channel for tests, on a messenger's host endpoint.
// `pendingOpenPaths` hands out all of `pending` (none when empty) unless
// `answers` holds a fixed answer for it; other methods get their entry in
// `answers` or the not-implemented answer. Every call is recorded in `calls`.
class FakeFileHost {
public:
    explicit FakeFileHost(toolkit::MessengerEndpoint &hostEndpoint);
    ~FakeFileHost();
    FakeFileHost(const FakeFileHost &) = delete;
    FakeFileHost &operator=(const FakeFileHost &) = delete;

    QStringList pending;
    QHash<QString, toolkit::MethodResult> answers;
    QList<toolkit::MethodCall> calls;

    // A call from the host to the app; the task ends with the app's reply.
    QCoro::Task<toolkit::MethodResult> send(QString method, toolkit::MethodValue argument = {});
    // Pushes `openProofPaths` with the files, as the host does.
    QCoro::Task<toolkit::MethodResult> pushOpen(QStringList paths);

private:
    toolkit::MethodResult answer(const toolkit::MethodCall &call);

    toolkit::MessengerEndpoint &m_endpoint;
};

} // namespace qvn::test
